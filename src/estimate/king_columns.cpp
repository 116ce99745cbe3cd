#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "estimate/estimate_models.h"
#include "estimate/walk_model.h"

namespace walk {

namespace {

// Kings at the maximum hold one king in each 2 x 2 square. Along a band of squares (two rows)
// the kings stand on their squares' left columns up to a switch point, on the right ones from
// it; down a column of squares they stand on the top rows up to a turn, on the bottom ones
// from it. A board is its bands' switch points p and its columns' turns t, and two kings meet
// only across a corner, where a switch point jumps by two or more from one band to the next:
//   p[i] <= j, p[i + 1] >= j + 2, t[j] <= i, t[j + 1] >= i + 2 (bottom right above top left),
//   p[i] >= j + 2, p[i + 1] <= j, t[j + 1] <= i, t[j] >= i + 2 (bottom left above top right).
// With the switch points fixed, the turns are a chain along the columns, each pair of
// neighbours barred from the corners: counted exactly, for every value of one more switch
// point at once.
class Chain {
public:
  explicit Chain(int squares) : n_(squares), width_(static_cast<std::size_t>(squares) + 1) {}

  // The turns each column may take, [low, high] (empty where low > high), by the side of its
  // square its king stands on in the band of the switch point counted over: [0] left, before
  // the switch point, [1] right.
  struct Domain {
    std::array<std::vector<int>, 2> low;
    std::array<std::vector<int>, 2> high;
  };

  // Takes the corners of the bands from .. n - 1, whose switch points points holds.
  void Prepare(const std::vector<int>& points, int from) {
    const std::size_t size = width_ * static_cast<std::size_t>(n_);
    forwardLow_.assign(size, 0);
    forwardHigh_.assign(size, 0);
    backLow_.assign(size, 0);
    backHigh_.assign(size, 0);
    ones_.assign(width_ + 1, 0);
    twos_.assign(width_ + 1, 0);
    for (int column = 0; column + 1 < n_; ++column) {
      for (int band = std::max(0, from); band + 1 < n_; ++band) {
        const int above = points[static_cast<std::size_t>(band)];
        const int below = points[static_cast<std::size_t>(band) + 1];
        ones_[static_cast<std::size_t>(band)] = above <= column && below >= column + 2 ? 1 : 0;
        twos_[static_cast<std::size_t>(band)] = above >= column + 2 && below <= column ? 1 : 0;
      }
      Bounds(column);
    }
  }

  // The chains of turns within domain's left side, barred at the prepared corners.
  double Count(const Domain& domain) {
    Forward(domain, -1, -1, -1);
    return Whole();
  }

  // The same for each switch point of band, into counts by the switch point, the prepared
  // bands being those past band + 1: band + 1's switch point below and band - 1's above (-1
  // where there is no such band) make corners with it. Those left of switch point v lie on the
  // pairs of columns before v - 1 (the forward chains take them as they pass below and above),
  // those right of it on the pairs from v on (the backward chains, before below and above); the
  // pair v - 1, v has none. The columns before v take their left domains, the others their
  // right ones.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Counts(int band, int below, int above, const Domain& domain, std::vector<double>& counts) {
    Forward(domain, band, below, above);
    Backward(domain, band, below, above);
    counts.assign(width_, 0);
    Start(run_, domain, 1);
    counts[0] = Dot(run_, backward_, 0);
    for (int point = 1; point < n_; ++point) {
      run_.assign(forward_.begin() + static_cast<std::ptrdiff_t>(At(point - 1, 0)),
                  forward_.begin() + static_cast<std::ptrdiff_t>(At(point - 1, 0) + width_));
      Step(run_, step_, point - 1, domain, Corners{1, -1, -1});
      counts[static_cast<std::size_t>(point)] = Dot(step_, backward_, point);
    }
    counts[static_cast<std::size_t>(n_)] = Whole();
  }

  // Each column's completions by its turn, the columns after it taking domain's sides, with
  // the corners band's switch point makes (see Counts): its king left of the switch point
  // (the switch point still ahead) and right of it.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Ends(int band, int below, int above, const Domain& domain) {
    Backward(domain, band, below, above);
    backLeft_.assign(width_ * static_cast<std::size_t>(n_), 0);
    run_.assign(width_, 1);
    std::copy(run_.begin(), run_.end(),
              backLeft_.begin() + static_cast<std::ptrdiff_t>(At(n_ - 1, 0)));
    for (int column = n_ - 2; column >= 0; --column) {
      Back(run_, step_, column, domain, LeftCorners(band, below, above, column));
      other_.assign(backward_.begin() + static_cast<std::ptrdiff_t>(At(column + 1, 0)),
                    backward_.begin() + static_cast<std::ptrdiff_t>(At(column + 1, 0) + width_));
      Back(other_, run_, column, domain, Corners{1, -1, -1});
      for (std::size_t turn = 0; turn < width_; ++turn) {
        run_[turn] += step_[turn];
      }
      std::copy(run_.begin(), run_.end(),
                backLeft_.begin() + static_cast<std::ptrdiff_t>(At(column, 0)));
    }
  }

  // Column 0's chains by its turn, its king left of the switch point and right of it.
  void Begin(const Domain& domain, std::vector<double>& left, std::vector<double>& right) const {
    Start(left, domain, 0);
    Start(right, domain, 1);
  }

  // Column + 1's chains from column's (left and right as Begin gives them), with the corners
  // band's switch point makes.
  // NOLINTBEGIN(bugprone-easily-swappable-parameters)
  void Advance(int band, int below, int above, const Domain& domain, int column,
               const std::vector<double>& left, const std::vector<double>& right,
               std::vector<double>& nextLeft, std::vector<double>& nextRight) {
    // NOLINTEND(bugprone-easily-swappable-parameters)
    Sum(left);
    Stepped(nextLeft, column, domain, LeftCorners(band, below, above, column));
    Stepped(other_, column, domain, Corners{1, -1, -1}); // the switch point at column + 1
    Step(right, nextRight, column, domain, RightCorners(band, below, above, column));
    for (std::size_t turn = 0; turn < width_; ++turn) {
      nextRight[turn] += other_[turn];
    }
  }

  // Column's chains (as Begin and Advance give them), each turn's times its completions.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Weigh(int column, const std::vector<double>& left, const std::vector<double>& right,
             // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
             std::vector<double>& weighedLeft, std::vector<double>& weighedRight) const {
    for (int turn = 0; turn <= n_; ++turn) {
      const auto index = static_cast<std::size_t>(turn);
      weighedLeft[index] = left[index] * backLeft_[At(column, turn)];
      weighedRight[index] = right[index] * backward_[At(column, turn)];
    }
  }

private:
  // A step of the chains: the side of the square whose domain holds, and the bands whose
  // corners of the first kind (one) and the second (two) are added, -1 for none.
  struct Corners {
    int side;
    int one;
    int two;
  };

  // The corners band's switch point makes with those above and below it, left of it, between
  // column and column + 1.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  static Corners LeftCorners(int band, int below, int above, int column) {
    const int one = band >= 0 && above >= 0 && column >= above ? band - 1 : -1;
    const int two = band >= 0 && below >= 0 && column >= below ? band : -1;
    return Corners{0, one, two};
  }

  // The same right of it.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  static Corners RightCorners(int band, int below, int above, int column) {
    const int one = band >= 0 && below >= 0 && column <= below - 2 ? band : -1;
    const int two = band >= 0 && above >= 0 && column <= above - 2 ? band - 1 : -1;
    return Corners{1, one, two};
  }

  // The forward chains through the last column.
  double Whole() const {
    double all = 0;
    for (int turn = 0; turn <= n_; ++turn) {
      all += forward_[At(n_ - 1, turn)];
    }
    return all;
  }

  std::size_t At(int column, int turn) const {
    return static_cast<std::size_t>(column) * width_ + static_cast<std::size_t>(turn);
  }
  double Dot(const std::vector<double>& run, const std::vector<double>& table, int column) const {
    double all = 0;
    for (int turn = 0; turn <= n_; ++turn) {
      all += run[static_cast<std::size_t>(turn)] * table[At(column, turn)];
    }
    return all;
  }

  // Beside turn b of column + 1, column's turn lies above every first corner at a band
  // <= b - 2 and below every second corner at a band >= b plus two; the same seen from column's.
  void Bounds(int column) {
    int lastOne = -1;
    int lastTwo = -1;
    for (int turn = 0; turn <= n_; ++turn) {
      if (turn >= 2 && ones_[static_cast<std::size_t>(turn) - 2] != 0) {
        lastOne = turn - 2;
      }
      if (turn >= 2 && twos_[static_cast<std::size_t>(turn) - 2] != 0) {
        lastTwo = turn - 2;
      }
      forwardLow_[At(column, turn)] = lastOne + 1;
      backLow_[At(column, turn)] = lastTwo + 1;
    }
    int nextOne = n_ + 1;
    int nextTwo = n_ + 1;
    for (int turn = n_; turn >= 0; --turn) {
      if (ones_[static_cast<std::size_t>(turn)] != 0) {
        nextOne = turn;
      }
      if (twos_[static_cast<std::size_t>(turn)] != 0) {
        nextTwo = turn;
      }
      forwardHigh_[At(column, turn)] = std::min(n_, nextTwo + 1);
      backHigh_[At(column, turn)] = std::min(n_, nextOne + 1);
    }
  }

  // Column 0's chains, its domain on side.
  void Start(std::vector<double>& run, const Domain& domain, int side) const {
    run.assign(width_, 0);
    const auto which = static_cast<std::size_t>(side);
    for (int turn = std::max(0, domain.low.at(which)[0]);
         turn <= std::min(n_, domain.high.at(which)[0]); ++turn) {
      run[static_cast<std::size_t>(turn)] = 1;
    }
  }

  // Column + 1's chains from column's (from, by turn), with corners.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Step(const std::vector<double>& from, std::vector<double>& into, int column,
            const Domain& domain, Corners corners) {
    Sum(from);
    Stepped(into, column, domain, corners);
  }

  // The running sums of column's chains (from, by turn), for the steps from them.
  void Sum(const std::vector<double>& from) {
    sums_.assign(width_ + 1, 0);
    for (int turn = 0; turn <= n_; ++turn) {
      sums_[static_cast<std::size_t>(turn) + 1] =
          sums_[static_cast<std::size_t>(turn)] + from[static_cast<std::size_t>(turn)];
    }
  }

  // Column + 1's chains from the chains Sum took last, with corners.
  void Stepped(std::vector<double>& into, int column, const Domain& domain, Corners corners) {
    into.assign(width_, 0);
    const auto which = static_cast<std::size_t>(corners.side);
    const int low = domain.low.at(which)[static_cast<std::size_t>(column) + 1];
    const int high = std::min(n_, domain.high.at(which)[static_cast<std::size_t>(column) + 1]);
    for (int next = std::max(0, low); next <= high; ++next) {
      int first = forwardLow_[At(column, next)];
      int last = forwardHigh_[At(column, next)];
      if (corners.one >= 0 && next >= corners.one + 2) {
        first = std::max(first, corners.one + 1);
      }
      if (corners.two >= 0 && next <= corners.two) {
        last = std::min(last, corners.two + 1);
      }
      if (last >= first) {
        into[static_cast<std::size_t>(next)] =
            sums_[static_cast<std::size_t>(last) + 1] - sums_[static_cast<std::size_t>(first)];
      }
    }
  }

  // Column's completions from column + 1's (from, by turn, not yet held to its domain on the
  // corners' side), with corners.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Back(const std::vector<double>& from, std::vector<double>& into, int column,
            const Domain& domain, Corners corners) {
    const auto which = static_cast<std::size_t>(corners.side);
    const int low = domain.low.at(which)[static_cast<std::size_t>(column) + 1];
    const int high = domain.high.at(which)[static_cast<std::size_t>(column) + 1];
    sums_.assign(width_ + 1, 0);
    for (int next = 0; next <= n_; ++next) {
      const double value = next >= low && next <= high ? from[static_cast<std::size_t>(next)] : 0;
      sums_[static_cast<std::size_t>(next) + 1] = sums_[static_cast<std::size_t>(next)] + value;
    }
    into.assign(width_, 0);
    for (int turn = 0; turn <= n_; ++turn) {
      int first = backLow_[At(column, turn)];
      int last = backHigh_[At(column, turn)];
      if (corners.one >= 0 && turn <= corners.one) {
        last = std::min(last, corners.one + 1);
      }
      if (corners.two >= 0 && turn >= corners.two + 2) {
        first = std::max(first, corners.two + 1);
      }
      if (last >= first) {
        into[static_cast<std::size_t>(turn)] =
            sums_[static_cast<std::size_t>(last) + 1] - sums_[static_cast<std::size_t>(first)];
      }
    }
  }

  // forward_[column]: the chains of columns 0 .. column on the left side, by its turn; with
  // band >= 0, the corners band's switch point makes left of it with below and above (see
  // Counts).
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Forward(const Domain& domain, int band, int below, int above) {
    forward_.assign(width_ * static_cast<std::size_t>(n_), 0);
    Start(run_, domain, 0);
    std::copy(run_.begin(), run_.end(), forward_.begin());
    for (int column = 0; column + 1 < n_; ++column) {
      Step(run_, step_, column, domain, LeftCorners(band, below, above, column));
      run_.swap(step_);
      std::copy(run_.begin(), run_.end(),
                forward_.begin() + static_cast<std::ptrdiff_t>(At(column + 1, 0)));
    }
  }

  // backward_[column]: the chains of columns column + 1 .. n - 1 on the right side given
  // column's turn; with band >= 0, the corners right of band's switch point.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Backward(const Domain& domain, int band, int below, int above) {
    backward_.assign(width_ * static_cast<std::size_t>(n_), 0);
    run_.assign(width_, 1);
    std::copy(run_.begin(), run_.end(),
              backward_.begin() + static_cast<std::ptrdiff_t>(At(n_ - 1, 0)));
    for (int column = n_ - 2; column >= 0; --column) {
      Back(run_, step_, column, domain, RightCorners(band, below, above, column));
      run_.swap(step_);
      std::copy(run_.begin(), run_.end(),
                backward_.begin() + static_cast<std::ptrdiff_t>(At(column, 0)));
    }
  }

  int n_;
  std::size_t width_;
  // For each pair of columns and turn, the range of the neighbour's turn the prepared corners
  // allow; the bands whose corners bar the pair being prepared.
  std::vector<int> forwardLow_, forwardHigh_, backLow_, backHigh_;
  std::vector<char> ones_, twos_;
  std::vector<double> forward_, backward_, backLeft_, run_, step_, other_, sums_;
};

// Draws walks indices by weight, systematically: evenly spaced points, one offset.
std::vector<std::size_t> Resample(const std::vector<double>& weights, double total,
                                  std::size_t walks, std::mt19937_64& random) {
  std::vector<std::size_t> picks(walks);
  const double offset = Uniform(random);
  std::size_t index = 0;
  double below = weights[0];
  for (std::size_t walk = 0; walk < walks; ++walk) {
    const double point = (static_cast<double>(walk) + offset) * total / static_cast<double>(walks);
    while (below <= point && index + 1 < weights.size()) {
      below += weights[++index];
    }
    while (weights[index] == 0) {
      --index; // rounding at the top end
    }
    picks[walk] = index;
  }
  return picks;
}

// Draws an index by weight (options' sum is total).
std::size_t DrawOne(const std::vector<double>& options, double total, std::mt19937_64& random) {
  double mark = Uniform(random) * total;
  std::size_t index = 0;
  while (index + 1 < options.size() && mark >= options[index]) {
    mark -= options[index];
    ++index;
  }
  while (options[index] == 0) {
    --index;
  }
  return index;
}

// The turns a column may take in band, as [low, high] (squares the count of bands): turned,
// its turn in the bands above (squares where none), and whether its king may stand on the top
// and on the bottom row of band. A column turned above stays on the bottom row; else the top
// row is a later turn.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::pair<int, int> Turns(int squares, int band, int turned, bool onTop, bool onBottom) {
  if (turned < band) {
    return {onBottom ? turned : squares + 1, turned};
  }
  if (!onTop && !onBottom) {
    return {squares + 1, band};
  }
  return {onBottom ? band : band + 1, onTop ? squares : band};
}

// Each column's turns with its square's king on the left and on the right in band, given the
// columns' turns in the bands above (the band count where none), the band's kings the prefix
// fixes (-1 where none) and the prefix's end: its first cell left open.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
void Domains(int side, int band, int cell, const std::vector<int>& turned,
             const std::vector<int>& fixed, Chain::Domain& domain) {
  const int squares = side / 2;
  const int first = 2 * band * side;
  for (std::size_t right = 0; right < 2; ++right) {
    std::vector<int>& low = domain.low.at(right);
    std::vector<int>& high = domain.high.at(right);
    low.assign(static_cast<std::size_t>(squares), 0);
    high.assign(static_cast<std::size_t>(squares), -1);
    for (std::size_t column = 0; column < low.size(); ++column) {
      const int top = first + 2 * static_cast<int>(column) + static_cast<int>(right);
      const int bottom = top + side;
      const int king = fixed[column];
      const bool onTop = king >= 0 ? king == top : top >= cell;
      const bool onBottom = king >= 0 ? king == bottom : bottom >= cell;
      std::tie(low[column], high[column]) = Turns(squares, band, turned[column], onTop, onBottom);
    }
  }
}

// Draws band's switch point for each walk of now, whose bands below are drawn; false where no
// walk reaches a board.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
bool DrawBand(Chain& chain, const Chain::Domain& open, int band, KingsSample::Sample& now,
              std::mt19937_64& random) {
  // Each walk's weight grows by the boards its choices leave over those it had; the mean goes
  // into the scale.
  const std::size_t walks = now.points.size();
  std::vector<std::vector<double>> choices(walks);
  std::vector<double> sums(walks, 0);
  double total = 0;
  for (std::size_t walk = 0; walk < walks; ++walk) {
    const std::vector<int>& points = now.points[walk];
    chain.Prepare(points, band + 1);
    chain.Counts(band, points[static_cast<std::size_t>(band) + 1], -1, open, choices[walk]);
    for (const double one : choices[walk]) {
      sums[walk] += one;
    }
    now.weights[walk] *= sums[walk] / now.boards[walk];
    total += now.weights[walk];
  }
  if (total == 0) {
    return false;
  }
  const double mean = total / static_cast<double>(walks);
  now.scale *= mean;
  double squares = 0;
  for (double& weight : now.weights) {
    weight /= mean;
    squares += weight * weight;
  }
  // Resampled by weight only where a few walks carry most of it (the effective number of walks
  // below half): each resampling narrows the bands already drawn to fewer histories.
  std::vector<std::size_t> picks(walks);
  for (std::size_t walk = 0; walk < walks; ++walk) {
    picks[walk] = walk;
  }
  if (static_cast<double>(walks) * static_cast<double>(walks) / squares <
      static_cast<double>(walks) / 2) {
    picks = Resample(now.weights, static_cast<double>(walks), walks, random);
    std::fill(now.weights.begin(), now.weights.end(), 1.0);
  }
  // Each draws the band's switch point by the boards it leaves.
  std::vector<std::vector<int>> points(walks);
  for (std::size_t walk = 0; walk < walks; ++walk) {
    const std::vector<double>& options = choices[picks[walk]];
    const std::size_t point = DrawOne(options, sums[picks[walk]], random);
    points[walk] = now.points[picks[walk]];
    points[walk][static_cast<std::size_t>(band)] = static_cast<int>(point);
    now.boards[walk] = options[point];
  }
  now.points = std::move(points);
  return true;
}

// A prefix seen from its band: the switch point of the band above (-1 where none) and each
// column's turns on either side.
struct Frame {
  int above = -1;
  Chain::Domain domain;
};

// The frame of the prefix ending before cell (its band below the last, for side / 2 bands);
// false where the bands above do not hold a king in each square.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
bool Place(int side, const std::vector<int>& pieces, int cell, Frame& frame) {
  const int squares = side / 2;
  const int band = cell / (2 * side);
  // The bands above hold a king in each square; they give each column's turn, where it came,
  // and the last one's switch point.
  const auto split = std::lower_bound(pieces.begin(), pieces.end(), 2 * band * side);
  if (split - pieces.begin() != static_cast<std::ptrdiff_t>(band) * squares) {
    return false;
  }
  std::vector<int> turned(static_cast<std::size_t>(squares), squares);
  int above = band > 0 ? squares : -1;
  for (auto piece = pieces.begin(); piece != split; ++piece) {
    const int row = *piece / side;
    const auto square = static_cast<std::size_t>(*piece % side / 2);
    if (row % 2 == 1) {
      turned[square] = std::min(turned[square], row / 2);
    }
    if (row / 2 == band - 1 && *piece % 2 == 1) {
      above = std::min(above, static_cast<int>(square));
    }
  }
  std::vector<int> fixed(static_cast<std::size_t>(squares), -1);
  for (auto piece = split; piece != pieces.end(); ++piece) {
    fixed[static_cast<std::size_t>(*piece % side / 2)] = *piece;
  }
  frame.above = above;
  Domains(side, band, cell, turned, fixed, frame.domain);
  return true;
}

// Whether two domains agree on columns [from, end).
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
bool Same(const Chain::Domain& one, const Chain::Domain& other, int from, int end) {
  for (std::size_t right = 0; right < 2; ++right) {
    for (auto column = static_cast<std::size_t>(from); column < static_cast<std::size_t>(end);
         ++column) {
      if (one.low.at(right).at(column) != other.low.at(right).at(column) ||
          one.high.at(right).at(column) != other.high.at(right).at(column)) {
        return false;
      }
    }
  }
  return true;
}

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
KingsSample::KingsSample(int side, std::size_t walks, std::uint64_t seed)
    : side_(side), n_(side / 2) {
  if (n_ <= 0) {
    return;
  }
  walks = std::max<std::size_t>(walks, 1);
  samples_.resize(static_cast<std::size_t>(n_));
  // Nothing drawn: the last band's prefixes are counted.
  Sample& last = samples_.back();
  last.points.assign(1, std::vector<int>(static_cast<std::size_t>(n_), 0));
  last.boards.assign(1, 1);
  last.weights.assign(1, 1);
  if (n_ == 1) {
    return;
  }
  // The walks draw the bands from the last up, each switch point by the boards it leaves, every
  // column free to turn anywhere.
  Chain chain(n_);
  Chain::Domain open;
  for (std::size_t right = 0; right < 2; ++right) {
    open.low.at(right).assign(static_cast<std::size_t>(n_), 0);
    open.high.at(right).assign(static_cast<std::size_t>(n_), n_);
  }
  std::mt19937_64 random(seed);
  Sample now;
  chain.Prepare(last.points[0], n_);
  const double alone = chain.Count(open); // the last band's switch point makes no corner
  now.scale = static_cast<long double>(alone) * (n_ + 1);
  now.points.assign(walks, last.points[0]);
  now.boards.assign(walks, alone);
  now.weights.assign(walks, 1);
  for (std::vector<int>& points : now.points) {
    points.back() = static_cast<int>(random() % static_cast<std::uint64_t>(n_ + 1));
  }
  for (int band = n_ - 2; band > 0; --band) {
    samples_[static_cast<std::size_t>(band)] = now;
    if (!DrawBand(chain, open, band, now, random)) {
      return; // no walk reaches a board: nor do the prefixes further up
    }
  }
  samples_[0] = std::move(now);
}

long double KingsSample::Below(const std::vector<int>& pieces, int cell) const {
  const int band = cell / (2 * std::max(1, side_));
  if (band >= n_) {
    return pieces.size() == static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_) ? 1 : 0;
  }
  const Sample& sample = samples_[static_cast<std::size_t>(band)];
  Frame frame;
  if (sample.points.empty() || !Place(side_, pieces, cell, frame)) {
    return 0;
  }
  // Each walk's switch points below the band; the band's own summed over.
  Chain chain(n_);
  std::vector<double> counts;
  long double all = 0;
  for (std::size_t walk = 0; walk < sample.points.size(); ++walk) {
    const std::vector<int>& points = sample.points[walk];
    const int below = band + 1 < n_ ? points[static_cast<std::size_t>(band) + 1] : -1;
    chain.Prepare(points, band + 1);
    chain.Counts(band, below, frame.above, frame.domain, counts);
    double boards = 0;
    for (const double one : counts) {
      boards += one;
    }
    all += static_cast<long double>(sample.weights[walk] * (boards / sample.boards[walk]));
  }
  return sample.scale * all / static_cast<long double>(sample.points.size());
}

// Each walk's chain, prepared for its bands below the band and its completions taken with
// ends' domains; its forward chains for the columns before done, taken with ahead's; and for
// the open column, its chains before any domain holds them (open) and those times the
// completions (weighed), so that the prefixes differing in that column alone cost a sum each.
namespace {

// The sum of values over the turns in [low, high].
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
double Within(const std::vector<double>& values, int low, int high) {
  double all = 0;
  const int last = std::min(high, static_cast<int>(values.size()) - 1);
  for (int turn = std::max(0, low); turn <= last; ++turn) {
    all += values[static_cast<std::size_t>(turn)];
  }
  return all;
}

// values held to the turns in [low, high], into kept from slot.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
void Hold(const std::vector<double>& values, int low, int high, std::vector<double>& kept,
          std::size_t slot) {
  for (std::size_t turn = 0; turn < values.size(); ++turn) {
    const auto signedTurn = static_cast<int>(turn);
    kept[slot + turn] = signedTurn >= low && signedTurn <= high ? values[turn] : 0;
  }
}

} // namespace

struct KingsCursor::State {
  const KingsSample* sample = nullptr;
  int band = -1;
  int above = -1;
  bool ended = false;
  Chain::Domain ends;
  Chain::Domain ahead;
  Chain::Domain full; // every turn open
  int done = 0;
  int open = -1;
  std::vector<Chain> chains;
  // By walk: the forward chains, a column after the other; the open column's, left and right.
  std::vector<std::vector<double>> left, right, openLeft, openRight, weighedLeft, weighedRight;
  std::vector<double> stepLeft, stepRight;

  // The chains of band's walks, made afresh; the switch point above bounds the rest.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Prepare(const KingsSample::Sample& walks, int forBand, int squares) {
    const std::size_t count = walks.points.size();
    const auto width = static_cast<std::size_t>(squares) + 1;
    band = forBand;
    chains.assign(count, Chain(squares));
    const std::vector<double> columns(width * static_cast<std::size_t>(squares));
    left.assign(count, columns);
    right.assign(count, columns);
    openLeft.assign(count, std::vector<double>(width));
    openRight = weighedLeft = weighedRight = openLeft;
    for (std::size_t walk = 0; walk < count; ++walk) {
      chains[walk].Prepare(walks.points[walk], band + 1);
    }
    above = -2;
  }

  // The switch point of walk in the band below, -1 past the last band.
  static int BelowOf(const KingsSample::Sample& walks, int band, int squares, std::size_t walk) {
    return band + 1 < squares ? walks.points[walk][static_cast<std::size_t>(band) + 1] : -1;
  }

  // Each walk's forward chains from column from up to the open column, held to frame's domain
  // on the columns before it, and weighed there.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Forward(const KingsSample::Sample& walks, const Frame& frame, int squares, int column,
               int from) {
    const auto width = static_cast<std::size_t>(squares) + 1;
    for (std::size_t walk = 0; walk < walks.points.size(); ++walk) {
      Chain& chain = chains[walk];
      const int below = BelowOf(walks, band, squares, walk);
      for (int at = from; at <= column; ++at) {
        const std::size_t slot = width * static_cast<std::size_t>(at);
        // A column opened before needs only its domain; the others are stepped to.
        if (at != open || at != from) {
          if (at == 0) {
            chain.Begin(full, openLeft[walk], openRight[walk]);
          } else {
            const auto last = static_cast<std::ptrdiff_t>(slot - width);
            const auto wide = static_cast<std::ptrdiff_t>(width);
            stepLeft.assign(left[walk].begin() + last, left[walk].begin() + last + wide);
            stepRight.assign(right[walk].begin() + last, right[walk].begin() + last + wide);
            chain.Advance(band, below, frame.above, full, at - 1, stepLeft, stepRight,
                          openLeft[walk], openRight[walk]);
          }
        }
        if (at < column) {
          const auto side = static_cast<std::size_t>(at);
          Hold(openLeft[walk], frame.domain.low[0][side], frame.domain.high[0][side], left[walk],
               slot);
          Hold(openRight[walk], frame.domain.low[1][side], frame.domain.high[1][side], right[walk],
               slot);
        }
      }
      chain.Weigh(column, openLeft[walk], openRight[walk], weighedLeft[walk], weighedRight[walk]);
    }
    for (std::size_t side = 0; side < 2; ++side) {
      for (auto at = static_cast<std::size_t>(from); at < static_cast<std::size_t>(column); ++at) {
        ahead.low.at(side)[at] = frame.domain.low.at(side)[at];
        ahead.high.at(side)[at] = frame.domain.high.at(side)[at];
      }
    }
    done = column;
    open = column;
  }
};

KingsCursor::KingsCursor(const KingsSample& sample) : state_(std::make_unique<State>()) {
  state_->sample = &sample;
  const auto squares = static_cast<std::size_t>(sample.n_);
  for (std::size_t right = 0; right < 2; ++right) {
    state_->full.low.at(right).assign(squares, 0);
    state_->full.high.at(right).assign(squares, sample.n_);
  }
}

KingsCursor::~KingsCursor() = default;

long double KingsCursor::Below(const std::vector<int>& pieces, int cell) {
  State& state = *state_;
  const KingsSample& sample = *state.sample;
  const int squares = sample.n_;
  const int band = cell / (2 * std::max(1, sample.side_));
  if (band >= squares) {
    return sample.Below(pieces, cell);
  }
  const KingsSample::Sample& walks = sample.samples_[static_cast<std::size_t>(band)];
  Frame frame;
  if (walks.points.empty() || !Place(sample.side_, pieces, cell, frame)) {
    return 0;
  }
  const std::size_t count = walks.points.size();
  if (band != state.band) {
    state.Prepare(walks, band, squares);
  }
  if (frame.above != state.above) {
    state.above = frame.above;
    state.ended = false;
    state.ahead = frame.domain;
    state.done = 0;
  }
  // The prefix's open column: the columns after it are as the prefix's band left them.
  const int column = cell % sample.side_ / 2;
  if (!state.ended || !Same(state.ends, frame.domain, column + 1, squares)) {
    state.ended = true;
    state.ends = frame.domain;
    state.open = -1;
    for (std::size_t walk = 0; walk < count; ++walk) {
      state.chains[walk].Ends(band, State::BelowOf(walks, band, squares, walk), frame.above,
                              frame.domain);
    }
  }
  // The forward chains kept as far as the columns before the open one agree.
  int from = 0;
  while (from < std::min(state.done, column) && Same(state.ahead, frame.domain, from, from + 1)) {
    ++from;
  }
  if (state.open != column || from < column) {
    state.Forward(walks, frame, squares, column, from);
  }
  // Each walk's boards through the open column's turns its domain allows.
  const auto side = static_cast<std::size_t>(column);
  long double all = 0;
  for (std::size_t walk = 0; walk < count; ++walk) {
    const double boards =
        Within(state.weighedLeft[walk], frame.domain.low[0][side], frame.domain.high[0][side]) +
        Within(state.weighedRight[walk], frame.domain.low[1][side], frame.domain.high[1][side]);
    all += static_cast<long double>(walks.weights[walk] * (boards / walks.boards[walk]));
  }
  return walks.scale * all / static_cast<long double>(count);
}

} // namespace walk
