/*
 * Runs through the board numbers in rising order and hands emit those whose validator gives N,
 * until emit returns false.
 */
#include "main/search.h"

#include <cstdint>

#include "board/board.h"

bool Search(const PieceRow& row, const std::function<bool()>& emit) {
  if (N < 0) {
    return true;
  }
  if (N == 0) {
    ChessBoards(0);
    return emit();
  }
  // M = 3 gives 512.
  const std::uint64_t boards = M > 0 ? std::uint64_t{1} << (M * M) : 1;
  for (std::uint64_t i = 0; i < boards; ++i) {
    sum = 0;
    const std::uint64_t k = i;
    ChessBoards(k);
    if (row.validator() == N && !emit()) {
      return false;
    }
  }
  return true;
}
