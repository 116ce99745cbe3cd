// The ends of a range of the order of boards, as the walks meet them on their way down.
#pragma once

#include <cstdint>
#include <vector>

#include "search/range.h"

// A walk's path against the ends of a range. Each step of a walk settles the cells from its
// frontier up to a new one: some take a piece, the rest stay empty. While the path agrees with
// from, a step that comes before it is skipped; once the path agrees with to, a step at or after
// it ends the walk. Off both paths the walk pays one test of a flag a step.
class RangeEnds {
public:
  // The whole order.
  RangeEnds() = default;
  // range on a board of cells cells; its placements hold cells of the board, ascending.
  RangeEnds(const BoardRange& range, int cells);

  // Whether the path still agrees with an end, so that steps must be compared.
  bool Tracking() const { return onFrom_ || onTo_; }

  // Whether the board on the path, its cells past the frontier empty, comes before from.
  bool BeforeFrom() const { return onFrom_; }

  // Whether a step found the end of the range.
  bool Ended() const { return ended_; }

  // What becomes of a step: its boards come before from, it goes on, or the range is done.
  enum class Next : std::uint8_t { Skip, Go, Stop };

  // Settles cells first to last - 1: pieces on the count cells of pieces (ascending), the rest
  // empty. The path goes on beyond last within the caller's step; the caller's own step, when
  // it returns, restores what the ends were.
  Next Pass(int first, int last, const int* pieces, int count) {
    return Tracking() ? Compare(first, last, pieces, count) : Next::Go;
  }

  // One of a step's choices, tried in the walk's order: walk is called when its boards may lie
  // in the range. Returns walk's result, true for a skipped choice and false once the range is
  // done.
  template <class Walk> bool Try(int first, int last, const int* pieces, int count, Walk walk) {
    if (!Tracking()) {
      return walk();
    }
    const bool onTo = onTo_;
    const Next next = Compare(first, last, pieces, count);
    if (next != Next::Go) {
      return next == Next::Skip;
    }
    const bool goOn = walk();
    // The choices after one that held from's place come after it.
    onFrom_ = false;
    onTo_ = onTo;
    return goOn;
  }

private:
  Next Compare(int first, int last, const int* pieces, int count);

  // By cell, the first cell of the placement from there on; cells when there is none.
  std::vector<int> nextFrom_;
  std::vector<int> nextTo_;
  int cells_ = 0;
  bool onFrom_ = false;
  bool onTo_ = false;
  bool ended_ = false;
};
