#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "estimate/estimate_models.h"
#include "estimate/walk_engine.h"

namespace walk {

namespace {

constexpr long double KingTwist = 0.25L;

// Kings at the maximum: one king in each 2 x 2 square, and a unit is a band of squares (two
// rows). Along a band a king on a square's right column is never followed by one on the left
// column, so a band's columns are a switch point; a king may stand on its square's top row
// only where no bottom-row king of the band above touches it. Each band is drawn evenly from
// all the bands that fit below the one before: the switch point by the number of top/bottom
// choices it leaves, then each of those choices as likely.
struct KingBandModel : Defaults {
  struct State {
    Mask bottom = 0; // the band above: squares whose king stands on the bottom row
    Mask right = 0;  // and on the right column
  };
  int squares; // a band's squares, side / 2

  static constexpr bool OwnScores = true;
  // The bands ahead have about as many choices each as the next one has.
  long double Guide(const State& state, int /*left*/, int unitsLeft) const {
    if (unitsLeft == 0) {
      return 0;
    }
    std::array<int, MaskBits> cells{};
    std::array<long double, MaskBits> scores{};
    const int points = Scores(state, cells, scores);
    long double next = 0;
    for (int i = 0; i < points; ++i) {
      next += scores[i];
    }
    return KingTwist * unitsLeft * std::log(next);
  }
  int Units() const { return squares; }
  double UnitCost() const { return StepCost * squares; }
  Mask Free(const State& /*state*/, int /*unit*/) const { return LowBits(squares + 1); }

  // Whether square's king may stand on the top row, on the right column when right.
  bool TopFits(const State& state, int square, bool right) const {
    const auto above = [&state](int other, bool onRight) {
      return ((state.bottom >> other) & 1U) != 0 && (((state.right >> other) & 1U) != 0) == onRight;
    };
    return ((state.bottom >> square) & 1U) == 0 &&
           !(square > 0 && !right && above(square - 1, true)) &&
           !(square + 1 < squares && right && above(square + 1, false));
  }
  // Each switch point's number of bands, in cells and scores; returns the number of points.
  int Scores(const State& state, std::array<int, MaskBits>& cells,
             std::array<long double, MaskBits>& scores) const {
    // Squares before the switch point have their king on the left column.
    long double suffix = 1;
    for (int j = squares - 1; j >= 0; --j) {
      scores[j] = suffix;
      suffix *= TopFits(state, j, true) ? 2 : 1;
    }
    scores[squares] = 1;
    long double prefix = 1;
    for (int point = 0; point <= squares; ++point) {
      cells[point] = point;
      const long double after =
          point < squares ? scores[point] * (TopFits(state, point, true) ? 2 : 1) : 1;
      scores[point] = prefix * after;
      if (point < squares) {
        prefix *= TopFits(state, point, false) ? 2 : 1;
      }
    }
    return squares + 1;
  }
  // Lays band unit with switch point point. Where both rows fit, a column turns to the bottom
  // row as if it picked evenly when to turn, now, in a band below or never; returns the band's
  // weight, one over the probability of its rows, times the number of bands with this point.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  long double Settle(State& state, int unit, int point, std::mt19937_64& random) const {
    const long double turn = 1.0L / (squares - unit + 1);
    State band;
    long double weight = 1;
    for (int j = 0; j < squares; ++j) {
      const bool right = j >= point;
      bool bottom = true;
      if (TopFits(state, j, right)) {
        bottom = Uniform(random) < turn;
        weight /= bottom ? turn : 1 - turn;
      }
      band.bottom |= Mask{bottom ? 1U : 0U} << j;
      band.right |= Mask{right ? 1U : 0U} << j;
    }
    state = band;
    return weight;
  }
};

} // namespace

std::vector<long double> SampleKingBands(const Job& job) {
  const KingBandModel model{{}, job.side / 2};
  return RunAll(model, job, model.Units()); // each band takes its kings
}

} // namespace walk
