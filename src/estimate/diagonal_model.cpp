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
  };
  std::vector<Unit> units;

  explicit DiagonalModel(int side) {
    for (int length = 1; length <= side; ++length) {
      for (const int difference : {side - length, length - side}) {
        const int apart = std::abs(difference);
        Mask crossed = 0;
        for (int sum = apart; sum <= 2 * (side - 1) - apart; sum += 2) {
          crossed |= Mask{1} << (sum / 2);
        }
        units.push_back({apart % 2, crossed});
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
};

} // namespace

std::vector<long double> SampleDiagonals(const Job& job) {
  const DiagonalModel model(job.side);
  return RunAll(model, job, job.target);
}

} // namespace walk
