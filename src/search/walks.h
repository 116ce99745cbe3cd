// The walks behind the search. Each requires M >= 1, N >= 1 and a cleared ChessBoard, hands
// every board of N pieces none of which is attacked to emit in increasing board index,
// returns false once emit has, and counts its steps in visited.
#pragma once

#include <cstdint>
#include <functional>

#include "rules/rules.h"
#include "search/search.h"

using Emit = std::function<bool()>;

// A walk posts to SearchWatched when its steps are a multiple of PostEvery + 1.
inline constexpr std::uint64_t PostEvery = 0xffff;

// True once the walk is asked to end (SearchStop) or has taken steps, its count so far, up to
// the thread's allowance: it then returns false as though emit had.
inline bool StopAsked(std::uint64_t steps) {
  if ((steps & PostEvery) == 0 && SearchWatched != nullptr) {
    SearchWatched->steps.store(steps, std::memory_order_relaxed);
  }
  return steps >= SearchAllowance || SearchStop.load(std::memory_order_relaxed);
}

// A walk's probe, when given, sees each step where it counts what still fits: the cell the walk
// stands on, the pieces placed (on ChessBoard) and the count of what still fits on the cells
// from there on, the very count that cuts the branch.
struct WalkStep {
  int cell;
  int placed;
  int bound;
};
using StepProbe = std::function<void(const WalkStep& step)>;

// Where a walk's path stands against the ends of a range (range_ends.h).
class RangeEnds;

// Cell by cell, for any kind, bounded by the kind's partitions in the piece table.
bool CellWalk(const PieceRow& row, const Emit& emit, std::uint64_t& visited,
              const StepProbe* probe = nullptr, RangeEnds* ends = nullptr);

// Row by row, for kinds that attack along their row; later rows lose cells through the
// kind's steps that go one row down, each taken as a line.
bool RowWalk(const PieceRow& row, const Emit& emit, std::uint64_t& visited,
             RangeEnds* ends = nullptr);

// Cell by cell for kinds that attack along both diagonals and nothing else, never entering a
// branch without a board: an exact count of the pieces that still fit cuts every other one.
bool DiagonalWalk(const PieceRow& row, const Emit& emit, std::uint64_t& visited,
                  const StepProbe* probe = nullptr, RangeEnds* ends = nullptr);

// Cell by cell for kinds whose every attack joins cells of two colours: the cells ahead less a
// matching of their attack graph, kept close to maximum, bounds what still fits. A row reached
// again with the same two rows above and pieces to place, found before to hold no board or one,
// is cut or has that board handed over at once.
bool MatchingWalk(const PieceRow& row, const Emit& emit, std::uint64_t& visited,
                  const StepProbe* probe = nullptr, RangeEnds* ends = nullptr);
