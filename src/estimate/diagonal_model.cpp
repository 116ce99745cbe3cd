#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "estimate/estimate_models.h"
#include "estimate/walk_engine.h"

namespace walk {

namespace {

// Elephants: a unit is a falling diagonal, its cells the rising diagonals it crosses; the
// diagonals of one colour never meet the other's. Shortest first, so that at the maximum each
// unit's choices are as many whatever came before.
struct DiagonalModel : Defaults {
  struct State {
    std::array<Mask, 2> used{};
  };
  struct Unit {
    int colour;
    Mask crossed;
    int difference; // row less column along the diagonal
  };
  std::vector<Unit> units;
  int side;

  explicit DiagonalModel(int side) : side(side) {
    for (int length = 1; length <= side; ++length) {
      for (const int difference : {side - length, length - side}) {
        const int apart = std::abs(difference);
        Mask crossed = 0;
        for (int sum = apart; sum <= 2 * (side - 1) - apart; sum += 2) {
          crossed |= Mask{1} << (sum / 2);
        }
        units.push_back({apart % 2, crossed, difference});
        if (difference == 0) {
          break;
        }
      }
    }
  }
  static constexpr bool LookAhead = false;
  int Units() const { return static_cast<int>(units.size()); }
  double UnitCost() const {
    return StepCost + static_cast<double>(units.size()) / (2 * SelectShare);
  }
  Mask Free(const State& state, int unit) const {
    const Unit& line = units[unit];
    return line.crossed & ~state.used[line.colour];
  }
  void Place(State& state, int unit, int cell) const {
    state.used[units[unit].colour] |= Mask{1} << cell;
  }
  // The board cell, x * side + y, where line crosses its cell-th rising diagonal.
  int BoardCell(const Unit& line, int cell) const {
    const int sum = 2 * cell + line.colour;
    return (sum + line.difference) / 2 * side + (sum - line.difference) / 2;
  }
  int BoardCell(int unit, int cell) const { return BoardCell(units[unit], cell); }

  // Below a prefix: the pieces on the board's cells before first, the rest open. A diagonal
  // keeps the rising ones it crosses from first on; one that a piece stands on is decided, as
  // is one with no cells left; the shortest still go first. Returns the state the prefix leaves.
  State From(const std::vector<int>& pieces, int first) {
    State start;
    Mask decided[2] = {0, 0}; // by colour, the falling diagonals holding a piece, offset by side
    for (const int piece : pieces) {
      const int x = piece / side;
      const int y = piece % side;
      start.used[(x + y) % 2] |= Mask{1} << ((x + y) / 2);
      decided[(x + y) % 2] |= Mask{1} << ((x - y + side) / 2);
    }
    std::vector<Unit> kept;
    for (Unit unit : units) {
      if ((decided[unit.colour] >> ((unit.difference + side) / 2) & 1U) != 0) {
        continue;
      }
      for (Mask rest = unit.crossed; rest != 0; rest &= rest - 1) {
        if (BoardCell(unit, __builtin_ctzll(rest)) < first) {
          unit.crossed &= ~(rest & -rest);
        }
      }
      if (unit.crossed != 0) {
        kept.push_back(unit);
      }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Unit& one, const Unit& other) {
      return Bits(one.crossed) < Bits(other.crossed);
    });
    units = std::move(kept);
    return start;
  }
};

// The diagonals' walks, each keeping the board it lays.
struct DiagonalRecord : DiagonalModel {
  struct State {
    DiagonalModel::State lines;
    Rows rows{};
  };
  using DiagonalModel::DiagonalModel;
  Mask Free(const State& state, int unit) const { return DiagonalModel::Free(state.lines, unit); }
  void Place(State& state, int unit, int cell) const {
    DiagonalModel::Place(state.lines, unit, cell);
    const int laid = BoardCell(unit, cell);
    state.rows[laid / side] |= Mask{1} << (laid % side);
  }
  static const Rows& Board(const State& state) { return state.rows; }
};

} // namespace

std::vector<WeighedBoard> DiagonalBoards(const Case& puzzle, const SampleSize& size, int threads) {
  return SampleAll(DiagonalRecord(puzzle.side), puzzle, size, threads);
}

std::vector<long double> SampleDiagonals(const Job& job) {
  const DiagonalModel model(job.side);
  return RunAll(model, job, job.target);
}

BelowEstimate DiagonalsBelow(const Case& puzzle, const Below& prefix) {
  return RunBelow(DiagonalModel(puzzle.side), puzzle, prefix);
}

} // namespace walk
