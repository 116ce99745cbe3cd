// Helpers around the search shared by the tests, the fuzz targets and the benchmarks:
// header-only, since the fuzz targets link no GoogleTest.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "board/chess_board.h"
#include "count/count.h"
#include "rules/rules.h"
#include "search/search.h"

// The run of kind on the side and target the tests set in M and N.
inline Case CaseOf(const PieceRow& kind) { return {&kind, M, N}; }

// The whole run's file for side M and target N, as the search finds its boards.
inline std::string SearchedFile(const PieceRow& kind) {
  std::string file;
  Walk(CaseOf(kind), {}, {}, [&file](const Board& board) {
    std::string block(BlockSizeOf(static_cast<int>(board.size())), '\0');
    FormatBoard(board, block.data());
    file += block;
    return true;
  });
  return file;
}

// A kind and the walk that searches it.
struct WalkCase {
  int code;
  WalkKind walk;
};

inline void PrintTo(const WalkCase& c, std::ostream* os) {
  const char* names[] = {"cells", "rows", "diagonals", "matching"};
  *os << FindPiece(c.code)->name << " by " << names[static_cast<int>(c.walk)];
}

// Every kind with the cell walk, and each kind whose own walk is another one with that too.
inline constexpr WalkCase EveryWalk[] = {
    {1, WalkKind::Cells}, {2, WalkKind::Cells},     {3, WalkKind::Cells},
    {4, WalkKind::Cells}, {5, WalkKind::Cells},     {1, WalkKind::Rows},
    {3, WalkKind::Rows},  {5, WalkKind::Diagonals}, {4, WalkKind::Matching}};

// The boards the search hands over for the kind at side and target; leaves M and N at them.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
inline std::uint64_t Walked(const PieceRow& kind, int side, int target) {
  M = side;
  N = target;
  std::uint64_t boards = 0;
  Walk(CaseOf(kind), {}, {}, [&boards](const Board& /*board*/) {
    ++boards;
    return true;
  });
  return boards;
}

// The exact count of a run, from the counting methods or, where they give none, the search's
// boards (Walked).
inline mpz_class KnownCount(const PieceRow& kind, int side, int target) {
  if (const std::optional<mpz_class> exact = CountExactly({&kind, side, target})) {
    return *exact;
  }
  return static_cast<unsigned long>(Walked(kind, side, target));
}
