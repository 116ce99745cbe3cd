/*
 * Checks the case and range, hands the work to one of four walks and turns its result into whether
 * the range was finished. The walk shares the range ends and step count through the frame, so both
 * can be read after it returns.
 */
#include "search/search.h"

#include "search/range_ends.h"
#include "search/walks.h"

bool Walk(const Case& puzzle, const BoardRange& range, const SearchLimits& limits,
          const BoardVisitor& visit, std::uint64_t* visited) {
  return WalkWith(puzzle.kind->walk, puzzle, range, limits, visit, visited);
}

bool WalkWith(WalkKind walk, const Case& puzzle, const BoardRange& range,
              const SearchLimits& limits, const BoardVisitor& visit, std::uint64_t* visited) {
  // With these cases gone and a target of 0 handled below, each walk gets the side and target of
  // at least 1 it requires.
  if (puzzle.target < 0 || (puzzle.target > 0 && puzzle.side <= 0)) {
    return true;
  }
  const int cells = puzzle.side > 0 ? puzzle.side * puzzle.side : 0;
  RangeEnds ends(range, cells);
  if (ends.Ended()) {
    return true;
  }
  std::uint64_t steps = 0;
  bool finished = true;
  if (puzzle.target == 0) {
    // The empty board alone, first in the order: before any from that holds a piece; also the
    // one board of a side of 0 or below.
    steps = 1;
    finished = ends.BeforeFrom() || visit(EmptyBoard(puzzle.side));
  } else {
    const WalkFrame frame{puzzle, ends, limits, visit, steps};
    switch (walk) {
    case WalkKind::Cells:
      finished = CellWalk(frame);
      break;
    case WalkKind::Rows:
      finished = RowWalk(frame);
      break;
    case WalkKind::Diagonals:
      finished = DiagonalWalk(frame);
      break;
    case WalkKind::Matching:
      finished = MatchingWalk(frame);
      break;
    }
  }
  if (visited != nullptr) {
    *visited += steps;
  }
  // A walk also returns false on meeting the range's end; Ended tells that from a stop.
  return finished || ends.Ended();
}
