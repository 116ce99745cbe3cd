/*
 * Settles the targets that no walk accepts, then clears the global ChessBoard and lets one walk
 * fill it, passing that walk's result back.
 */
#include "search/search.h"

#include "board/board.h"
#include "search/walks.h"

#include <limits>

std::atomic<bool> SearchStop{false};

bool SearchWith(WalkKind walk, const PieceRow& row, const std::function<bool()>& emit,
                std::uint64_t* visited) {
  // With N == 0 a side of 0 or below gets past this, so the walks still only see M >= 1 and N >=
  // 1.
  if (N < 0 || (N > 0 && M <= 0)) {
    return true;
  }
  ClearBoard();
  std::uint64_t steps = 0;
  bool finished = true;
  if (N == 0) {
    // The empty board alone; also the one board of a side of 0 or below.
    steps = 1;
    // Runs without a look at SearchStop or SearchAllowance.
    finished = emit();
  } else {
    switch (walk) {
    case WalkKind::Cells:
      finished = CellWalk(row, emit, steps);
      break;
    case WalkKind::Rows:
      finished = RowWalk(row, emit, steps);
      break;
    case WalkKind::Diagonals:
      finished = DiagonalWalk(row, emit, steps);
      break;
    case WalkKind::Matching:
      finished = MatchingWalk(row, emit, steps);
      break;
    }
  }
  // Steps of a walk that ended early count too.
  if (visited != nullptr) {
    *visited += steps;
  }
  return finished;
}

bool Search(const PieceRow& row, const std::function<bool()>& emit, std::uint64_t* visited) {
  return SearchWith(row.walk, row, emit, visited);
}
