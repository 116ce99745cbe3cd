#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "count/estimate_models.h"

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

  // The turns each column may take: [low, high], empty where low > high.
  struct Domain {
    std::vector<int> low;
    std::vector<int> high;
  };

  // Takes the corners of the bands from..n - 1, whose switch points p holds.
  void Prepare(const std::vector<int>& p, int from) {
    const std::size_t size = width_ * static_cast<std::size_t>(n_);
    forwardLow_.assign(size, 0);
    forwardHigh_.assign(size, 0);
    backLow_.assign(size, 0);
    backHigh_.assign(size, 0);
    std::vector<char> ones(width_ + 1, 0);
    std::vector<char> twos(width_ + 1, 0);
    for (int j = 0; j + 1 < n_; ++j) {
      for (int i = std::max(0, from); i + 1 < n_; ++i) {
        const int above = p[static_cast<std::size_t>(i)];
        const int below = p[static_cast<std::size_t>(i) + 1];
        ones[static_cast<std::size_t>(i)] = above <= j && below >= j + 2 ? 1 : 0;
        twos[static_cast<std::size_t>(i)] = above >= j + 2 && below <= j ? 1 : 0;
      }
      // Beside turn b of column j + 1, column j's turn a lies above every first corner at
      // i <= b - 2 and below every second corner at i >= b plus two; the same seen from a.
      int lastOne = -1;
      int lastTwo = -1;
      for (int value = 0; value <= n_; ++value) {
        if (value >= 2 && ones[static_cast<std::size_t>(value) - 2] != 0) {
          lastOne = value - 2;
        }
        if (value >= 2 && twos[static_cast<std::size_t>(value) - 2] != 0) {
          lastTwo = value - 2;
        }
        forwardLow_[At(j, value)] = lastOne + 1;
        backLow_[At(j, value)] = lastTwo + 1;
      }
      int nextOne = n_ + 1;
      int nextTwo = n_ + 1;
      for (int value = n_; value >= 0; --value) {
        if (ones[static_cast<std::size_t>(value)] != 0) {
          nextOne = value;
        }
        if (twos[static_cast<std::size_t>(value)] != 0) {
          nextTwo = value;
        }
        forwardHigh_[At(j, value)] = std::min(n_, nextTwo + 1);
        backHigh_[At(j, value)] = std::min(n_, nextOne + 1);
      }
    }
  }

  // The chains of turns within domain, barred at the prepared corners.
  double Count(const Domain& domain) {
    Forward(domain);
    double all = 0;
    for (int a = 0; a <= n_; ++a) {
      all += forward_[At(n_ - 1, a)];
    }
    return all;
  }

  // The same for each switch point v of band, into counts[v], the prepared bands being those
  // past band + 1: band + 1's switch point below and band - 1's above (-1 where there is no
  // such band) make corners with v. Those left of v lie on the pairs of columns before v - 1
  // (the forward chains take them as they pass below and above), those right of v on the pairs
  // from v on (the backward chains, before below and above); the pair v - 1, v has none.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Counts(int band, int below, int above, const Domain& domain, std::vector<double>& counts) {
    Forward(domain, band, below, above);
    Backward(domain, band, below, above);
    counts.assign(width_, 0);
    run_.assign(forward_.begin(), forward_.begin() + static_cast<std::ptrdiff_t>(width_));
    counts[0] = Dot(run_, backward_, 0);
    for (int v = 1; v < n_; ++v) {
      run_.assign(forward_.begin() + static_cast<std::ptrdiff_t>(At(v - 1, 0)),
                  forward_.begin() + static_cast<std::ptrdiff_t>(At(v - 1, 0) + width_));
      Step(run_, step_, v - 1, domain, -1, -1);
      counts[static_cast<std::size_t>(v)] = Dot(step_, backward_, v);
    }
    double all = 0;
    for (int a = 0; a <= n_; ++a) {
      all += forward_[At(n_ - 1, a)];
    }
    counts[static_cast<std::size_t>(n_)] = all;
  }

private:
  std::size_t At(int column, int turn) const {
    return static_cast<std::size_t>(column) * width_ + static_cast<std::size_t>(turn);
  }
  double Dot(const std::vector<double>& run, const std::vector<double>& table, int column) const {
    double all = 0;
    for (int a = 0; a <= n_; ++a) {
      all += run[static_cast<std::size_t>(a)] * table[At(column, a)];
    }
    return all;
  }

  // Column j + 1's chains from column j's (from, by turn), a first corner of band one and a
  // second of band two added where they are not -1.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Step(const std::vector<double>& from, std::vector<double>& to, int j, const Domain& domain,
            int one, int two) {
    sums_.assign(width_ + 1, 0);
    for (int a = 0; a <= n_; ++a) {
      sums_[static_cast<std::size_t>(a) + 1] =
          sums_[static_cast<std::size_t>(a)] + from[static_cast<std::size_t>(a)];
    }
    to.assign(width_, 0);
    const int low = domain.low[static_cast<std::size_t>(j) + 1];
    const int high = std::min(n_, domain.high[static_cast<std::size_t>(j) + 1]);
    for (int b = std::max(0, low); b <= high; ++b) {
      int first = forwardLow_[At(j, b)];
      int last = forwardHigh_[At(j, b)];
      if (one >= 0 && b >= one + 2) {
        first = std::max(first, one + 1);
      }
      if (two >= 0 && b <= two) {
        last = std::min(last, two + 1);
      }
      if (last >= first) {
        to[static_cast<std::size_t>(b)] =
            sums_[static_cast<std::size_t>(last) + 1] - sums_[static_cast<std::size_t>(first)];
      }
    }
  }

  // Column j's completions from column j + 1's (from, by turn, not yet held to its domain).
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Back(const std::vector<double>& from, std::vector<double>& to, int j, const Domain& domain,
            int one, int two) {
    const int low = domain.low[static_cast<std::size_t>(j) + 1];
    const int high = domain.high[static_cast<std::size_t>(j) + 1];
    sums_.assign(width_ + 1, 0);
    for (int b = 0; b <= n_; ++b) {
      const double value = b >= low && b <= high ? from[static_cast<std::size_t>(b)] : 0;
      sums_[static_cast<std::size_t>(b) + 1] = sums_[static_cast<std::size_t>(b)] + value;
    }
    to.assign(width_, 0);
    for (int a = 0; a <= n_; ++a) {
      int first = backLow_[At(j, a)];
      int last = backHigh_[At(j, a)];
      if (one >= 0 && a <= one) {
        last = std::min(last, one + 1);
      }
      if (two >= 0 && a >= two + 2) {
        first = std::max(first, two + 1);
      }
      if (last >= first) {
        to[static_cast<std::size_t>(a)] =
            sums_[static_cast<std::size_t>(last) + 1] - sums_[static_cast<std::size_t>(first)];
      }
    }
  }

  // forward_[column j]: the chains of columns 0 .. j, by column j's turn; with band >= 0, the
  // corners band's switch point makes left of it with below and above (see Counts).
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Forward(const Domain& domain, int band = -1, int below = -1, int above = -1) {
    forward_.assign(width_ * static_cast<std::size_t>(n_), 0);
    run_.assign(width_, 0);
    for (int a = std::max(0, domain.low[0]); a <= std::min(n_, domain.high[0]); ++a) {
      run_[static_cast<std::size_t>(a)] = 1;
    }
    std::copy(run_.begin(), run_.end(), forward_.begin());
    for (int j = 0; j + 1 < n_; ++j) {
      const int one = band >= 0 && above >= 0 && j >= above ? band - 1 : -1;
      const int two = band >= 0 && below >= 0 && j >= below ? band : -1;
      Step(run_, step_, j, domain, one, two);
      run_.swap(step_);
      std::copy(run_.begin(), run_.end(),
                forward_.begin() + static_cast<std::ptrdiff_t>(At(j + 1, 0)));
    }
  }

  // backward_[column j]: the chains of columns j + 1 .. n - 1 given column j's turn; with
  // band >= 0, the corners right of band's switch point.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Backward(const Domain& domain, int band, int below, int above) {
    backward_.assign(width_ * static_cast<std::size_t>(n_), 0);
    run_.assign(width_, 1);
    std::copy(run_.begin(), run_.end(),
              backward_.begin() + static_cast<std::ptrdiff_t>(At(n_ - 1, 0)));
    for (int j = n_ - 2; j >= 0; --j) {
      const int one = band >= 0 && below >= 0 && j <= below - 2 ? band : -1;
      const int two = band >= 0 && above >= 0 && j <= above - 2 ? band - 1 : -1;
      Back(run_, step_, j, domain, one, two);
      run_.swap(step_);
      std::copy(run_.begin(), run_.end(),
                backward_.begin() + static_cast<std::ptrdiff_t>(At(j, 0)));
    }
  }

  int n_;
  std::size_t width_;
  // For each column pair and turn, the range of the neighbour's turn the prepared corners allow.
  std::vector<int> forwardLow_, forwardHigh_, backLow_, backHigh_;
  std::vector<double> forward_, backward_, run_, step_, sums_;
};

// Draws walks indices by weight, systematically: evenly spaced points, one offset.
std::vector<std::size_t> Draw(const std::vector<double>& weights, double total, std::size_t walks,
                              std::mt19937_64& random) {
  std::uniform_real_distribution<double> uniform(0, 1);
  std::vector<std::size_t> picks(walks);
  const double offset = uniform(random);
  std::size_t at = 0;
  double below = weights[0];
  for (std::size_t k = 0; k < walks; ++k) {
    const double point = (static_cast<double>(k) + offset) * total / static_cast<double>(walks);
    while (below <= point && at + 1 < weights.size()) {
      below += weights[++at];
    }
    while (weights[at] == 0) {
      --at; // rounding at the top end
    }
    picks[k] = at;
  }
  return picks;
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
  open.low.assign(static_cast<std::size_t>(n_), 0);
  open.high.assign(static_cast<std::size_t>(n_), n_);
  std::mt19937_64 random(seed);
  Sample now;
  chain.Prepare(last.points[0], n_);
  const double alone = chain.Count(open); // the last band's switch point makes no corner
  now.scale = static_cast<long double>(alone) * (n_ + 1);
  now.points.assign(walks, last.points[0]);
  now.boards.assign(walks, alone);
  now.weights.assign(walks, 1);
  for (std::vector<int>& p : now.points) {
    p.back() = static_cast<int>(random() % static_cast<std::uint64_t>(n_ + 1));
  }
  std::vector<std::vector<double>> choices(walks);
  std::uniform_real_distribution<double> uniform(0, 1);
  for (int band = n_ - 2; band >= 0; --band) {
    samples_[static_cast<std::size_t>(band)] = now;
    if (band == 0) {
      break;
    }
    // Each walk's weight grows by the boards its choices leave over those it had; the mean
    // goes into the scale.
    double total = 0;
    for (std::size_t k = 0; k < walks; ++k) {
      std::vector<int>& p = now.points[k];
      chain.Prepare(p, band + 1);
      chain.Counts(band, p[static_cast<std::size_t>(band) + 1], -1, open, choices[k]);
      double sum = 0;
      for (const double one : choices[k]) {
        sum += one;
      }
      now.weights[k] *= sum / now.boards[k];
      total += now.weights[k];
    }
    if (total == 0) {
      // No walk reaches a board: nor do the prefixes further up.
      for (int up = band - 1; up >= 0; --up) {
        samples_[static_cast<std::size_t>(up)] = Sample{};
      }
      return;
    }
    const double mean = total / static_cast<double>(walks);
    now.scale *= mean;
    double squares = 0;
    for (double& weight : now.weights) {
      weight /= mean;
      squares += weight * weight;
    }
    // Resampled by weight only where a few walks carry most of it (the effective number of
    // walks below half): each resampling narrows the bands already drawn to fewer histories.
    std::vector<std::size_t> picks(walks);
    for (std::size_t k = 0; k < walks; ++k) {
      picks[k] = k;
    }
    if (static_cast<double>(walks) * static_cast<double>(walks) / squares <
        static_cast<double>(walks) / 2) {
      picks = Draw(now.weights, static_cast<double>(walks), walks, random);
      std::fill(now.weights.begin(), now.weights.end(), 1.0);
    }
    // Each draws the band's switch point by the boards it leaves.
    std::vector<std::vector<int>> points(walks);
    for (std::size_t k = 0; k < walks; ++k) {
      const std::vector<double>& options = choices[picks[k]];
      double sum = 0;
      for (const double one : options) {
        sum += one;
      }
      double mark = uniform(random) * sum;
      std::size_t v = 0;
      while (v + 1 < options.size() && mark >= options[v]) {
        mark -= options[v];
        ++v;
      }
      while (options[v] == 0) {
        --v;
      }
      points[k] = now.points[picks[k]];
      points[k][static_cast<std::size_t>(band)] = static_cast<int>(v);
      now.boards[k] = options[v];
    }
    now.points = std::move(points);
  }
}

long double KingsSample::Below(const std::vector<int>& pieces, int cell) const {
  const int n = n_;
  const int band = cell / (2 * std::max(1, side_));
  if (band >= n) {
    return pieces.size() == static_cast<std::size_t>(n) * static_cast<std::size_t>(n) ? 1 : 0;
  }
  const Sample& sample = samples_[static_cast<std::size_t>(band)];
  if (sample.points.empty()) {
    return 0;
  }
  // The bands above hold a king in each square; they give each column's turn, where it came,
  // and the last one's switch point.
  const int first = 2 * band * side_;
  const auto split = std::lower_bound(pieces.begin(), pieces.end(), first);
  if (split - pieces.begin() != static_cast<std::ptrdiff_t>(band) * n) {
    return 0;
  }
  std::vector<int> turned(static_cast<std::size_t>(n), n);
  int above = band > 0 ? n : -1;
  for (auto piece = pieces.begin(); piece != split; ++piece) {
    const int row = *piece / side_;
    const int square = *piece % side_ / 2;
    if (row % 2 == 1) {
      turned[static_cast<std::size_t>(square)] =
          std::min(turned[static_cast<std::size_t>(square)], row / 2);
    }
    if (row / 2 == band - 1 && *piece % 2 == 1) {
      above = std::min(above, square);
    }
  }
  // The prefix's kings in the band, each square's.
  std::vector<int> fixed(static_cast<std::size_t>(n), -1);
  for (auto piece = split; piece != pieces.end(); ++piece) {
    fixed[static_cast<std::size_t>(*piece % side_ / 2)] = *piece;
  }
  // The turns each column may take with each switch point v of the band.
  std::vector<Chain::Domain> domains(static_cast<std::size_t>(n) + 1);
  for (int v = 0; v <= n; ++v) {
    Chain::Domain& domain = domains[static_cast<std::size_t>(v)];
    domain.low.assign(static_cast<std::size_t>(n), 0);
    domain.high.assign(static_cast<std::size_t>(n), -1);
    for (int j = 0; j < n; ++j) {
      const int top = first + 2 * j + (j >= v ? 1 : 0);
      const int bottom = top + side_;
      const int king = fixed[static_cast<std::size_t>(j)];
      const bool onTop = king >= 0 ? king == top : top >= cell;
      const bool onBottom = king >= 0 ? king == bottom : bottom >= cell;
      const int turn = turned[static_cast<std::size_t>(j)];
      if (turn < band) {
        domain.low[static_cast<std::size_t>(j)] = onBottom ? turn : n + 1;
        domain.high[static_cast<std::size_t>(j)] = turn;
      } else if (onTop || onBottom) {
        domain.low[static_cast<std::size_t>(j)] = onBottom ? band : band + 1;
        domain.high[static_cast<std::size_t>(j)] = onTop ? n : band;
      } else {
        domain.low[static_cast<std::size_t>(j)] = n + 1;
      }
    }
  }
  const auto empty = [](const Chain::Domain& domain) {
    for (std::size_t j = 0; j < domain.low.size(); ++j) {
      if (domain.low[j] > domain.high[j]) {
        return true;
      }
    }
    return false;
  };
  const auto same = [](const Chain::Domain& one, const Chain::Domain& other) {
    return one.low == other.low && one.high == other.high;
  };
  // Each walk's switch points below the band, the band's own summed over, once for each run of
  // switch points that leave the columns the same turns.
  Chain chain(n);
  std::vector<double> counts;
  long double all = 0;
  for (std::size_t k = 0; k < sample.points.size(); ++k) {
    const std::vector<int>& p = sample.points[k];
    const int below = band + 1 < n ? p[static_cast<std::size_t>(band) + 1] : -1;
    chain.Prepare(p, band + 1);
    double boards = 0;
    for (int v = 0; v <= n;) {
      int end = v + 1;
      while (end <= n &&
             same(domains[static_cast<std::size_t>(end)], domains[static_cast<std::size_t>(v)])) {
        ++end;
      }
      if (!empty(domains[static_cast<std::size_t>(v)])) {
        chain.Counts(band, below, above, domains[static_cast<std::size_t>(v)], counts);
        for (int one = v; one < end; ++one) {
          boards += counts[static_cast<std::size_t>(one)];
        }
      }
      v = end;
    }
    all += static_cast<long double>(sample.weights[k] * (boards / sample.boards[k]));
  }
  return sample.scale * all / static_cast<long double>(sample.points.size());
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
long double KingsBelow(int side, const std::vector<int>& pieces, int cell, std::size_t walks,
                       std::uint64_t seed) {
  return KingsSample(side, walks, seed).Below(pieces, cell);
}

} // namespace walk
