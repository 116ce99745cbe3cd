// A row of a board as a mask, and what a kind's steps do to the rows they reach.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "rules/rules.h"

// A row of width cells as a mask, bit y for column y, and what the kind's steps do to it.
template <class Mask> class RowRules {
public:
  RowRules(const AttackSet& attacks, int width) : width_(width) {
    for (int i = 0; i < attacks.count; ++i) {
      reach_ = std::max(reach_, std::abs(attacks.steps[i].dx));
    }
    byDistance_.assign(static_cast<std::size_t>(reach_) + 1, {});
    for (int i = 0; i < attacks.count; ++i) {
      const Step step = attacks.steps[i];
      byDistance_[static_cast<std::size_t>(std::abs(step.dx))].push_back(step.dy);
    }
  }
  int width() const { return width_; }
  int reach() const { return reach_; }
  Mask full() const { return LowMask(width_); }
  // The cells of a row that pieces in a row distance rows away attack (0: the same row).
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  Mask Attacked(Mask pieces, int distance) const {
    Mask attacked = 0;
    for (const int shift : byDistance_[static_cast<std::size_t>(distance)]) {
      attacked |= shift >= 0 ? pieces << shift : pieces >> -shift;
    }
    return attacked & full();
  }
  // The masks a row can hold on its own, none attacking another.
  std::vector<Mask> RowSets() const {
    std::vector<Mask> sets;
    for (Mask set = 0; set <= full(); ++set) {
      if ((Attacked(set, 0) & set) == 0) {
        sets.push_back(set);
      }
    }
    return sets;
  }
  // The largest state: the last reach rows all full.
  Mask StateMask() const { return LowMask(width_ * reach_); }
  // The state after state once set fills the next row.
  Mask Next(Mask state, Mask set) const {
    return (width_ >= Bits ? set : (state << width_) | set) & StateMask();
  }
  // A prefix of pieces (board cells x * width + y, ascending) that ends in row x: the state of
  // the rows above row x, the latest in the low bits, and row x's pieces.
  struct Prefix {
    Mask state = 0;
    Mask fixed = 0;
  };
  Prefix Split(const std::vector<int>& pieces, int x) const {
    Prefix prefix;
    for (const int piece : pieces) {
      const int distance = x - piece / width_;
      if (distance == 0) {
        prefix.fixed |= Mask{1} << (piece % width_);
      } else if (distance <= reach_) {
        prefix.state |= Mask{1} << ((distance - 1) * width_ + piece % width_);
      }
    }
    return prefix;
  }
  // The cells of the next row that the last reach rows (state, the latest in the low bits)
  // attack.
  Mask AttackedBelow(Mask state) const {
    Mask attacked = 0;
    for (int distance = 1; distance <= reach_; ++distance) {
      attacked |= Attacked((state >> (width_ * (distance - 1))) & full(), distance);
    }
    return attacked;
  }

private:
  static constexpr int Bits = 8 * sizeof(Mask);
  static Mask LowMask(int bits) { return bits >= Bits ? ~Mask{0} : (Mask{1} << bits) - 1; }

  int width_;
  int reach_ = 0;
  std::vector<std::vector<int>> byDistance_;
};
