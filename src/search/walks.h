// The walks behind the search. Each requires a side of 1 or more and a target of 1 or more,
// hands every board of the case in its range to the visitor in increasing board index, returns
// false once the visitor has, and counts its steps.
#pragma once

#include <cstdint>
#include <functional>

#include "rules/rules.h"
#include "search/range_ends.h"
#include "search/search.h"

// A walk posts to its limits' watch when its steps are a multiple of PostEvery + 1.
inline constexpr std::uint64_t PostEvery = 0xffff;

// True once the walk is asked to end or has taken steps, its count so far, up to the limits'
// allowance: it then returns false as though the visitor had.
inline bool StopAsked(const SearchLimits& limits, std::uint64_t steps) {
  if ((steps & PostEvery) == 0 && limits.watch != nullptr) {
    limits.watch->steps.store(steps, std::memory_order_relaxed);
  }
  return steps >= limits.allowance || limits.stop->load(std::memory_order_relaxed);
}

// A walk's probe, when given, sees each step where it counts what still fits: the cell the walk
// stands on, the pieces placed (on board) and the count of what still fits on the cells
// from there on, the very count that cuts the branch.
struct WalkStep {
  int cell;
  int placed;
  int bound;
  const Board* board;
};
using StepProbe = std::function<void(const WalkStep& step)>;

// What every walk is handed: its case, where its path stands against the ends of its range,
// the limits it keeps, the visitor of its boards and the count of its steps.
struct WalkFrame {
  const Case& puzzle;
  RangeEnds& ends;
  const SearchLimits& limits;
  const BoardVisitor& visit;
  std::uint64_t& visited;
};

// Cell by cell, for any kind, bounded by the kind's partitions in the piece table.
bool CellWalk(const WalkFrame& frame, const StepProbe* probe = nullptr);

// Row by row, for kinds that attack along their row; later rows lose cells through the
// kind's steps that go one row down, each taken as a line.
bool RowWalk(const WalkFrame& frame);

// Cell by cell for kinds that attack along both diagonals and nothing else, never entering a
// branch without a board: an exact count of the pieces that still fit cuts every other one.
bool DiagonalWalk(const WalkFrame& frame, const StepProbe* probe = nullptr);

// Cell by cell for kinds whose every attack joins cells of two colours: the cells ahead less a
// matching of their attack graph, kept close to maximum, bounds what still fits. A row reached
// again with the same two rows above and pieces to place, found before to hold no board or one,
// is cut or has that board handed over at once.
bool MatchingWalk(const WalkFrame& frame, const StepProbe* probe = nullptr);
