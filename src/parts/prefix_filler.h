// The prefixes' walker: a board filled cell by cell in the order of board indices, with the
// bound the kind's partitions give on what the cells ahead can still take, and the exact count
// of the boards below a prefix within a number of steps.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "board/board.h"
#include "rules/case.h"
#include "rules/rules.h"
#include "search/bounds.h"
#include "search/range.h"

namespace prefixes {

// Exact counts walk at most this many cells of a prefix; past it the prefix is estimated.
inline constexpr std::uint64_t CountingSteps = 4096;
// A step of a walk over the cells (a cell passed, or a piece placed and lifted, and the bounds
// checked) costs about as much as this many cells an attack visits.
inline constexpr std::uint64_t StepCells = 8;
// A matching of one colour's diagonals takes about as long as walking side * side / BoundArea
// cells.
inline constexpr std::uint64_t BoundArea = 64;

// A seed's bits, mixed (splitmix64), so that nearby prefixes seed unlike walks.
std::uint64_t Mix(std::uint64_t value);

// A board filled cell by cell in the order of board indices, with what the cells ahead can
// still take after the kind's partitions of the piece table: min(capacity, free cells) summed
// over each partition's groups, free cells being those ahead that no piece attacks.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
class Filler {
public:
  explicit Filler(const Case& puzzle)
      : kind_(puzzle.kind), side_(puzzle.side), target_(puzzle.target),
        attacked_(static_cast<std::size_t>(side_ * side_), 0),
        diagonals_(kind_->walk == WalkKind::Diagonals && side_ <= MaskBits) {
    const PieceRow& kind = *puzzle.kind;
    const int side = side_;
    for (int partition = 0; partition < 2; ++partition) {
      int (*group)(int, int, int) = partition == 0 ? kind.group : kind.crossGroup;
      if (group == nullptr) {
        continue;
      }
      Partition& part = partitions_[partition];
      part.used = true;
      auto ids = std::make_shared<std::vector<int>>(attacked_.size());
      for (int cell = 0; cell < side * side; ++cell) {
        const int id = group(side, cell / side, cell % side);
        (*ids)[static_cast<std::size_t>(cell)] = id;
        if (static_cast<std::size_t>(id) >= part.free.size()) {
          part.free.resize(static_cast<std::size_t>(id) + 1, 0);
        }
        if (++part.free[static_cast<std::size_t>(id)] <= kind.groupCapacity) {
          ++part.capacity;
        }
      }
      part.group = std::move(ids);
    }
  }

  int Cell() const { return cell_; }
  int Placed() const { return static_cast<int>(pieces_.size()); }
  const Placement& Pieces() const { return pieces_; }
  bool Done() const { return Placed() == target_; }
  bool Free() const { return attacked_[static_cast<std::size_t>(cell_)] == 0; }
  bool AtEnd() const { return cell_ == side_ * side_; }
  // The pieces placed and those the cells ahead can take reach the target.
  bool Feasible() const {
    int capacity = side_ * side_;
    for (const Partition& part : partitions_) {
      if (part.used) {
        capacity = std::min(capacity, part.capacity);
      }
    }
    if (Placed() > target_ || Placed() + capacity < target_) {
      return false;
    }
    // Pieces that attack along the diagonals alone: what still fits, exactly.
    if (!diagonals_) {
      return true;
    }
    bounds_ += 2;
    return Placed() + DiagonalBound(side_, cell_, held_, 0) +
               DiagonalBound(side_, cell_, held_, 1) >=
           target_;
  }
  // The work beyond the walk's own cells so far, in cells: those a placed or lifted piece
  // attacks, and the exact bounds (a matching runs over a colour's diagonals a few times).
  std::uint64_t Work() const {
    return touched_ + bounds_ * static_cast<std::uint64_t>(side_) *
                          static_cast<std::uint64_t>(side_) / BoundArea;
  }

  // Leaves the cell empty and goes on.
  void Pass() {
    if (Free()) {
      Leave(cell_);
    }
    ++cell_;
  }
  void UnPass() {
    --cell_;
    if (Free()) {
      Return(cell_);
    }
  }
  // Places a piece on the cell, which must be free, and goes on.
  void Place() {
    Leave(cell_);
    Hold(cell_);
    pieces_.push_back(cell_);
    Attack(+1);
    ++cell_;
  }
  void UnPlace() {
    --cell_;
    Attack(-1);
    Hold(cell_);
    pieces_.pop_back();
    Return(cell_);
  }

  // Brings the filler to the prefix: the first `cell` cells, pieces where placement says.
  void Follow(const Placement& placement, int cell) {
    auto piece = placement.begin();
    while (cell_ < cell) {
      if (piece != placement.end() && *piece == cell_) {
        Place();
        ++piece;
      } else {
        Pass();
      }
    }
  }

  // Passes the cells no choice is left on: attacked ones.
  void SkipForced() {
    while (!Done() && !AtEnd() && !Free()) {
      Pass();
    }
  }

private:
  struct Partition {
    bool used = false;
    std::shared_ptr<const std::vector<int>> group; // the same in every copy
    std::vector<int> free;
    int capacity = 0;
  };

  // Marks the diagonals of cell held, or free again.
  void Hold(int cell) {
    if (diagonals_) {
      ToggleDiagonals(held_, side_, cell / side_, cell % side_);
    }
  }
  void Leave(int cell) {
    for (Partition& part : partitions_) {
      if (part.used &&
          part.free[static_cast<std::size_t>((*part.group)[static_cast<std::size_t>(cell)])]-- <=
              kind_->groupCapacity) {
        --part.capacity;
      }
    }
  }
  void Return(int cell) {
    for (Partition& part : partitions_) {
      if (part.used &&
          ++part.free[static_cast<std::size_t>((*part.group)[static_cast<std::size_t>(cell)])] <=
              kind_->groupCapacity) {
        ++part.capacity;
      }
    }
  }
  // The cells ahead that the piece on cell_ attacks gain (+1) or lose (-1) an attacker.
  void Attack(int change) {
    const int x = cell_ / side_;
    const int y = cell_ % side_;
    const AttackSet& set = kind_->attacks;
    for (int i = 0; i < set.count; ++i) {
      const Step step = set.steps[i];
      for (int cx = x + step.dx, cy = y + step.dy; cx >= 0 && cx < side_ && cy >= 0 && cy < side_;
           cx += step.dx, cy += step.dy) {
        const int cell = cx * side_ + cy;
        ++touched_;
        if (cell > cell_) {
          auto& count = attacked_[static_cast<std::size_t>(cell)];
          if (change > 0 && count++ == 0) {
            Leave(cell);
          } else if (change < 0 && --count == 0) {
            Return(cell);
          }
        }
        if (!set.lines) {
          break;
        }
      }
    }
  }

  const PieceRow* kind_;
  int side_;
  int target_;
  int cell_ = 0;
  Placement pieces_;
  std::vector<std::int16_t> attacked_;
  Partition partitions_[2];
  bool diagonals_ = false;
  DiagonalsHeld held_{};
  mutable std::uint64_t bounds_ = 0; // matchings run
  std::uint64_t touched_ = 0;        // cells visited by attacks
};

// Counts the boards below the filler's prefix, giving up after steps cells; nothing then.
class Counter {
public:
  explicit Counter(Filler& filler) : filler_(filler) {}
  bool Run() { return Walk(); }
  std::uint64_t Boards() const { return boards_; }
  std::uint64_t Steps() const { return steps_; }

private:
  bool Walk() {
    if (filler_.Done()) {
      ++boards_;
      return true;
    }
    if (filler_.AtEnd() || !filler_.Feasible()) {
      return true;
    }
    if (++steps_ > CountingSteps) {
      return false;
    }
    bool whole = true;
    if (filler_.Free()) {
      filler_.Place();
      whole = Walk();
      filler_.UnPlace();
    }
    if (whole) {
      filler_.Pass();
      whole = Walk();
      filler_.UnPass();
    }
    return whole;
  }

  Filler& filler_;
  std::uint64_t boards_ = 0;
  std::uint64_t steps_ = 0;
};

} // namespace prefixes
