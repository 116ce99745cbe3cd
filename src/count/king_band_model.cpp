#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "count/estimate_models.h"
#include "count/walk_engine.h"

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

// The band a prefix of a board of kings at the maximum ends in: the band above it, and the
// kings the prefix fixes in the band's squares.
class PrefixBand {
public:
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  PrefixBand(const KingBandModel& model, int side, int cell)
      : model_(model), side_(side), cell_(cell), band_(cell / (2 * side)),
        fixed_(static_cast<std::size_t>(model.squares), -1) {}

  int Band() const { return band_; }

  // Takes the prefix's pieces; false where no board shares them: the bands before must hold a
  // king in each square.
  bool Take(const std::vector<int>& pieces) {
    const auto before = static_cast<std::size_t>(band_) * static_cast<std::size_t>(model_.squares);
    const int first = 2 * band_ * side_; // the band's first cell
    if (pieces.size() < before || (before > 0 && pieces[before - 1] >= first) ||
        (pieces.size() > before && pieces[before] < first)) {
      return false;
    }
    for (const int piece : pieces) {
      const int x = piece / side_;
      const int y = piece % side_;
      const Mask bit = Mask{1} << static_cast<unsigned>(y / 2);
      if (x / 2 == band_ - 1) {
        above_.bottom |= x % 2 == 1 ? bit : 0;
        above_.right |= y % 2 == 1 ? bit : 0;
      } else if (x / 2 == band_) {
        fixed_[static_cast<std::size_t>(y / 2)] = piece;
      }
    }
    return true;
  }

  // The rows square's king may take with the band's switch point at point: bit 0 the top row,
  // bit 1 the bottom one.
  unsigned Rows(int square, int point) const {
    const bool right = square >= point;
    const int top = 2 * band_ * side_ + 2 * square + (right ? 1 : 0);
    const int bottom = top + side_;
    const int king = fixed_[static_cast<std::size_t>(square)];
    if (king >= 0) {
      return king == top ? 1U : (king == bottom ? 2U : 0U);
    }
    return (top >= cell_ && model_.TopFits(above_, square, right) ? 1U : 0U) |
           (bottom >= cell_ ? 2U : 0U);
  }

  // The ways to finish the band with each switch point.
  std::vector<long double> Ways() const {
    std::vector<long double> ways(static_cast<std::size_t>(model_.squares) + 1, 1);
    for (int point = 0; point <= model_.squares; ++point) {
      for (int square = 0; square < model_.squares; ++square) {
        const unsigned rows = Rows(square, point);
        ways[static_cast<std::size_t>(point)] *= rows == 3U ? 2 : (rows == 0U ? 0 : 1);
      }
    }
    return ways;
  }

  // Draws the rest of the band as the model draws a band: the switch point by its ways (all
  // in all), a square that may take either row turning to the bottom one with the model's
  // probability. Returns the draw's weight, one over its probability.
  long double Draw(const std::vector<long double>& ways, long double all, std::mt19937_64& random,
                   KingBandModel::State& state) const {
    long double mark = Uniform(random) * all;
    std::size_t point = 0;
    while (point + 1 < ways.size() && mark >= ways[point]) {
      mark -= ways[point];
      ++point;
    }
    while (ways[point] == 0) {
      --point; // rounding at the top end
    }
    long double weight = all / ways[point];
    const long double turn = 1 / static_cast<long double>(model_.squares - band_ + 1);
    state = {};
    for (int square = 0; square < model_.squares; ++square) {
      const unsigned rows = Rows(square, static_cast<int>(point));
      bool bottom = rows == 2U;
      if (rows == 3U) {
        bottom = Uniform(random) < turn;
        weight /= bottom ? turn : 1 - turn;
      }
      const Mask bit = Mask{1} << static_cast<unsigned>(square);
      state.bottom |= bottom ? bit : 0;
      state.right |= static_cast<std::size_t>(square) >= point ? bit : 0;
    }
    return weight;
  }

private:
  const KingBandModel& model_;
  int side_;
  int cell_;
  int band_;
  KingBandModel::State above_;
  std::vector<int> fixed_; // each square's king, -1 where the prefix fixes none
};

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
long double KingsBelow(int side, const std::vector<int>& pieces, int cell, std::size_t walks,
                       std::uint64_t seed) {
  const KingBandModel model{{}, side / 2};
  PrefixBand band(model, side, cell);
  if (band.Band() >= model.squares) {
    const auto kings = static_cast<std::size_t>(model.squares);
    return pieces.size() == kings * kings ? 1 : 0;
  }
  if (!band.Take(pieces)) {
    return 0;
  }
  const std::vector<long double> ways = band.Ways();
  long double all = 0;
  for (const long double one : ways) {
    all += one;
  }
  if (all == 0) {
    return 0;
  }
  std::mt19937_64 random(seed);
  std::vector<KingBandModel::State> starts(walks);
  std::vector<long double> weights(walks);
  for (std::size_t i = 0; i < walks; ++i) {
    weights[i] = band.Draw(ways, all, random, starts[i]);
  }
  const int left = model.squares - band.Band() - 1;
  return Run<KingBandModel>(model, left, walks, seed ^ 1U, nullptr)
      .EstimateFrom(starts, band.Band() + 1, &weights);
}

std::vector<long double> SampleKingBands(const Job& job) {
  const KingBandModel model{{}, job.side / 2};
  return RunAll(model, job, model.Units()); // each band takes its kings
}

} // namespace walk
