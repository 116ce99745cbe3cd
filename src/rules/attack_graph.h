// The attack graph of a kind on a board of one side: for each cell, the cells a piece there
// attacks, listed once for every consumer that walks them.
#pragma once

#include <cstddef>
#include <vector>

#include "rules/rules.h"

class AttackGraph {
public:
  // The cells of the board of side side (x * side + y) and the cells attacks reaches from each.
  AttackGraph(const AttackSet& attacks, int side) : side_(side) {
    const int cells = side > 0 ? side * side : 0;
    first_.reserve(static_cast<std::size_t>(cells) + 1);
    for (int cell = 0; cell < cells; ++cell) {
      first_.push_back(targets_.size());
      ForEachAttacked(attacks, side, cell / side, cell % side, [this, side](int cx, int cy) {
        targets_.push_back(cx * side + cy);
        return true;
      });
    }
    first_.push_back(targets_.size());
  }

  int side() const { return side_; }
  int cells() const { return static_cast<int>(first_.size()) - 1; }

  // The cells a piece on cell attacks, in the order of the attack set's steps and lines.
  const int* begin(int cell) const {
    return targets_.data() + first_[static_cast<std::size_t>(cell)];
  }
  const int* end(int cell) const {
    return targets_.data() + first_[static_cast<std::size_t>(cell) + 1];
  }

private:
  int side_;
  std::vector<std::size_t> first_; // by cell, where its targets start; one past the last cell
  std::vector<int> targets_;
};
