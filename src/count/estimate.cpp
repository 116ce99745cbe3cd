#include "count/estimate.h"

#include "count/count.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <thread>
#include <utility>

// The walk goes down the search tree one unit at a time: a unit is a set of cells that holds one
// piece at most (a queen's row, an elephant's falling diagonal, a king's 2 x 2 square, two cells
// a horse's jump joins). A unit stays empty with probability (units left - pieces left) / units
// left, so that the units that hold a piece are a uniform choice, or takes a piece on one of its
// free cells, each as likely; the walk's weight is one over the probability of its choices.
// Many walks go side by side and are resampled by weight at checkpoints (sequential Monte
// Carlo): each run's product of mean weights is an unbiased estimate, and independent runs give
// the interval.

namespace {

using Mask = std::uint64_t;

constexpr int Replicates = 16;          // independent runs, half on each thread
constexpr double WorkPerSecond = 1.8e8; // cell visits a thread makes in about a second
constexpr double StepCost = 8;          // a unit's own cost, in cell visits
constexpr std::size_t FewestWalks = 16;
constexpr double MostBytes = 40e6; // the walks of one thread, twice over for resampling
constexpr double MostWalks = 200000;
// 97.5% quantile of Student's t with 15 degrees (2.131), raised to 2.6: the runs' spread is
// itself a sample, and a long tail shows in it late.
constexpr long double Spread95 = 2.6L;
constexpr long double LargestShare = 0.25L;     // of the runs' sum, for any one run
constexpr long double LargestLogSpread = 0.35L; // standard deviation of the runs' logarithms
constexpr long double HalvesApart = 3.0L;       // standard errors between the threads' means
constexpr int BitsPerWord = 64;
constexpr double SelectShare = 4; // NthBit runs over a mask's bits: about side / 4 on average

bool HasStep(const AttackSet& set, Step step) {
  for (int i = 0; i < set.count; ++i) {
    if (set.steps[i].dx == step.dx && set.steps[i].dy == step.dy) {
      return true;
    }
  }
  return false;
}

// Picks the index-th set bit of mask.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
int NthBit(Mask mask, int index) {
  for (int i = 0; i < index; ++i) {
    mask &= mask - 1;
  }
  return __builtin_ctzll(mask);
}

Mask LowBits(int count) { return count >= BitsPerWord ? ~Mask{0} : (Mask{1} << count) - 1; }

// Queens and rooks: a unit is a row, the free cells those no line of a piece above crosses.
struct RowModel {
  struct State {
    Mask columns = 0;
    Mask falling = 0; // diagonals going down to the right, as they cross the current row
    Mask rising = 0;
  };
  int side;
  bool diagonals;

  int Units() const { return side; }
  double UnitCost() const { return StepCost + side / SelectShare; }
  static bool Checkpoint(int /*unit*/) { return true; }
  Mask Free(const State& state, int /*unit*/) const {
    return LowBits(side) & ~(state.columns | state.falling | state.rising);
  }
  static void Place(State& state, int /*unit*/, int cell) {
    const Mask bit = Mask{1} << cell;
    state.columns |= bit;
    state.falling |= bit;
    state.rising |= bit;
  }
  void Next(State& state) const {
    if (diagonals) {
      state.falling <<= 1;
      state.rising >>= 1;
    } else {
      state.falling = 0;
      state.rising = 0;
    }
  }
};

// Elephants: a unit is a falling diagonal, its cells the rising diagonals it crosses; the
// diagonals of one colour never meet the other's. Shortest first, so that at the maximum each
// unit's choices are as many whatever came before.
struct DiagonalModel {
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
  int Units() const { return static_cast<int>(units.size()); }
  double UnitCost() const {
    return StepCost + static_cast<double>(units.size()) / (2 * SelectShare);
  }
  static bool Checkpoint(int /*unit*/) { return true; }
  Mask Free(const State& state, int unit) const {
    const Unit& line = units[unit];
    return line.crossed & ~state.used[line.colour];
  }
  void Place(State& state, int unit, int cell) const {
    state.used[units[unit].colour] |= Mask{1} << cell;
  }
  static void Next(State& /*state*/) {}
};

// Kings and horses: units of up to four cells, in bands of two rows; a cell is free when no
// cell its steps reach holds a piece.
struct StepModel {
  struct State {
    std::array<Mask, BitsPerWord> rows{};
  };
  static constexpr int MostCells = 4;
  struct Unit {
    std::array<int, MostCells> cells{};
    int count = 0;
  };
  int side;
  std::vector<Unit> units;
  int unitsPerBand = 0;
  int steps;
  std::vector<std::vector<int>> reach; // per cell x * 64 + y, the cells its steps reach

  StepModel(const AttackSet& set, int side)
      : side(side), steps(set.count), reach(static_cast<std::size_t>(BitsPerWord) * side) {
    const bool kings = HasStep(set, {1, 1});
    for (int x = 0; x < side; x += 2) {
      const std::size_t before = units.size();
      if (kings) {
        AddSquares(x);
      } else {
        AddJumpPairs(x);
      }
      unitsPerBand = static_cast<int>(units.size() - before);
    }
    for (int x = 0; x < side; ++x) {
      for (int y = 0; y < side; ++y) {
        for (int i = 0; i < set.count; ++i) {
          const int cx = x + set.steps[i].dx;
          const int cy = y + set.steps[i].dy;
          if (cx >= 0 && cx < side && cy >= 0 && cy < side) {
            reach[Cell(x, y)].push_back(Cell(cx, cy));
          }
        }
      }
    }
  }
  // Kings: the 2 x 2 squares of rows x and x + 1.
  void AddSquares(int x) {
    for (int y = 0; y < side; y += 2) {
      units.push_back({{Cell(x, y), Cell(x, y + 1), Cell(x + 1, y), Cell(x + 1, y + 1)}, 4});
    }
  }
  // Horses: in each 2 x 4 block of rows x and x + 1, the four pairs a jump joins; the two
  // columns a side of 4k + 2 leaves over, cell by cell.
  void AddJumpPairs(int x) {
    constexpr int Block = 4;
    const int wide = side / Block * Block;
    for (int y = 0; y < wide; y += Block) {
      for (int j = 0; j < 2; ++j) {
        units.push_back({{Cell(x, y + j), Cell(x + 1, y + j + 2)}, 2});
        units.push_back({{Cell(x, y + j + 2), Cell(x + 1, y + j)}, 2});
      }
    }
    for (int y = wide; y < side; ++y) {
      units.push_back({{Cell(x, y)}, 1});
      units.push_back({{Cell(x + 1, y)}, 1});
    }
  }
  static int Cell(int x, int y) { return x * BitsPerWord + y; }
  int Units() const { return static_cast<int>(units.size()); }
  double UnitCost() const { return StepCost + static_cast<double>(units[0].count * steps); }
  bool Checkpoint(int unit) const { return (unit + 1) % unitsPerBand == 0; }
  Mask Free(const State& state, int unit) const {
    const Unit& cells = units[unit];
    Mask free = 0;
    for (int i = 0; i < cells.count; ++i) {
      const std::vector<int>& reached = reach[cells.cells[i]];
      const bool taken = std::any_of(reached.begin(), reached.end(), [&state](int cell) {
        return ((state.rows[cell / BitsPerWord] >> (cell % BitsPerWord)) & 1U) != 0;
      });
      if (!taken) {
        free |= Mask{1} << i;
      }
    }
    return free;
  }
  void Place(State& state, int unit, int index) const {
    const int cell = units[unit].cells[index];
    state.rows[cell / BitsPerWord] |= Mask{1} << (cell % BitsPerWord);
  }
  static void Next(State& /*state*/) {}
};

double Uniform(std::mt19937_64& random) {
  constexpr int MantissaBits = 53;
  return static_cast<double>(random() >> (BitsPerWord - MantissaBits)) *
         std::ldexp(1.0, -MantissaBits);
}

int Below(std::mt19937_64& random, int count) { return static_cast<int>(Uniform(random) * count); }

// One run of walks side by side, all seeded alike.
template <class Model> class Run {
public:
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  Run(const Model& model, int target, std::size_t walks, std::uint64_t seed)
      : model_(model), target_(target), random_(seed), now_(walks, Walk{{}, target, 1}),
        next_(walks), order_(walks), groupStart_(static_cast<std::size_t>(target) + 2) {}

  // The run's estimate of the boards with target pieces.
  long double Estimate() {
    const int units = model_.Units();
    if (target_ > units) {
      return 0;
    }
    for (int unit = 0; unit < units; ++unit) {
      for (Walk& walk : now_) {
        Advance(walk, unit, units - unit);
      }
      if (unit + 1 < units && model_.Checkpoint(unit)) {
        Resample();
      }
    }
    long double total = 0;
    for (const Walk& walk : now_) {
      total += walk.weight;
    }
    return total / static_cast<long double>(now_.size());
  }

private:
  struct Walk {
    typename Model::State state;
    int left = 0;
    long double weight = 1;
  };

  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Advance(Walk& walk, int unit, int unitsLeft) {
    if (walk.weight != 0 && walk.left > 0) {
      const Mask free = model_.Free(walk.state, unit);
      const int choices = __builtin_popcountll(free);
      const long double empty =
          static_cast<long double>(unitsLeft - walk.left) / static_cast<long double>(unitsLeft);
      if (choices == 0) {
        if (unitsLeft - 1 < walk.left) {
          walk.weight = 0;
        }
      } else if (Uniform(random_) < empty) {
        walk.weight /= empty;
      } else {
        model_.Place(walk.state, unit, NthBit(free, Below(random_, choices)));
        walk.weight *= static_cast<long double>(choices) / (1 - empty);
        --walk.left;
      }
    }
    model_.Next(walk.state);
  }

  // Walks with as many pieces left face alike futures: within each such group, resample
  // systematically in proportion to weight, each taking the group's mean weight. The groups
  // keep their total weight, so the estimate stays unbiased.
  void Resample() {
    std::fill(groupStart_.begin(), groupStart_.end(), 0);
    for (const Walk& walk : now_) {
      ++groupStart_[walk.left + 1];
    }
    for (int left = 0; left <= target_; ++left) {
      groupStart_[left + 1] += groupStart_[left];
    }
    std::vector<std::size_t> filled(groupStart_.begin(), groupStart_.end() - 1);
    for (std::size_t i = 0; i < now_.size(); ++i) {
      order_[filled[now_[i].left]++] = i;
    }
    for (int left = 0; left <= target_; ++left) {
      ResampleGroup(groupStart_[left], groupStart_[left + 1]);
    }
    now_.swap(next_);
  }

  void ResampleGroup(std::size_t first, std::size_t last) {
    long double total = 0;
    std::size_t alive = first;
    for (std::size_t i = first; i < last; ++i) {
      total += now_[order_[i]].weight;
      alive = now_[order_[i]].weight > 0 ? i : alive;
    }
    if (total == 0) {
      for (std::size_t i = first; i < last; ++i) {
        next_[i] = now_[order_[i]];
      }
      return;
    }
    const long double step = total / static_cast<long double>(last - first);
    long double mark = step * Uniform(random_);
    long double reached = 0;
    std::size_t taken = first;
    for (std::size_t i = first; i < last; ++i) {
      reached += now_[order_[i]].weight;
      for (; taken < last && mark < reached; ++taken, mark += step) {
        next_[taken] = now_[order_[i]];
        next_[taken].weight = step;
      }
    }
    for (; taken < last; ++taken) { // rounding can leave the last one short
      next_[taken] = now_[order_[alive]];
      next_[taken].weight = step;
    }
  }

  const Model& model_;
  int target_;
  std::mt19937_64 random_;
  std::vector<Walk> now_;
  std::vector<Walk> next_;
  std::vector<std::size_t> order_;
  std::vector<std::size_t> groupStart_;
};

std::uint64_t Seed(const PieceRow& row, int side, int target, int replicate) {
  std::seed_seq seq{row.code, side, target, replicate};
  std::array<std::uint32_t, 2> words{};
  seq.generate(words.begin(), words.end());
  return (std::uint64_t{words[0]} << (BitsPerWord / 2)) | words[1];
}

template <class Model>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::vector<long double> RunAll(const Model& model, const PieceRow& row, int side, int target,
                                double effort) {
  const double work = effort * WorkPerSecond / (model.Units() * model.UnitCost());
  constexpr double WalkBytes = 2.0 * (sizeof(typename Model::State) + 2 * sizeof(long double));
  const auto walks = static_cast<std::size_t>(
      std::clamp(work / (Replicates / 2.0), static_cast<double>(FewestWalks),
                 std::min(MostWalks, MostBytes / WalkBytes)));
  std::vector<long double> results(Replicates);
  auto share = [&](int first) {
    for (int replicate = first; replicate < Replicates; replicate += 2) {
      results[replicate] =
          Run<Model>(model, target, walks, Seed(row, side, target, replicate)).Estimate();
    }
  };
  std::thread other(share, 1);
  share(0);
  other.join();
  return results;
}

// The mean of the runs, with an interval where the runs agree closely enough to back one.
void Summarise(const std::vector<long double>& results, Estimate& estimate) {
  const auto count = static_cast<long double>(results.size());
  long double sum = 0;
  long double largest = 0;
  std::array<long double, 2> halves{};
  for (std::size_t i = 0; i < results.size(); ++i) {
    sum += results[i];
    largest = std::max(largest, results[i]);
    halves[i % 2] += results[i] / (count / 2);
  }
  const long double mean = sum / count;
  constexpr long double LargestPlain = 1e300L;
  constexpr int ScaleDigits = 15;
  long double unit = 1;
  if (mean >= LargestPlain) {
    estimate.scale = static_cast<int>(std::floor(std::log10(mean))) - ScaleDigits;
    constexpr long double Ten = 10;
    unit = std::pow(Ten, estimate.scale);
  }
  estimate.boards = static_cast<double>(mean / unit);
  if (mean == 0 ||
      std::any_of(results.begin(), results.end(), [](long double value) { return value == 0; })) {
    return;
  }
  long double squares = 0;
  long double logSum = 0;
  long double logSquares = 0;
  for (const long double value : results) {
    squares += (value - mean) * (value - mean);
    logSum += std::log(value / mean);
  }
  const long double logMean = logSum / count;
  for (const long double value : results) {
    logSquares += (std::log(value / mean) - logMean) * (std::log(value / mean) - logMean);
  }
  const long double error = std::sqrt(squares / (count - 1) / count);
  const long double logSpread = std::sqrt(logSquares / (count - 1));
  // Each half's standard error, taken from the whole, is error * sqrt(2).
  const long double halvesError = error * std::sqrt(2.0L) * std::sqrt(2.0L);
  const bool agree = std::abs(halves[0] - halves[1]) <= HalvesApart * halvesError;
  if (largest / sum <= LargestShare && logSpread <= LargestLogSpread && agree) {
    estimate.interval = true;
    estimate.low = static_cast<double>(std::max(0.0L, mean - Spread95 * error) / unit);
    estimate.high = static_cast<double>((mean + Spread95 * error) / unit);
  }
}

} // namespace

Estimate EstimateCount(const PieceRow& row, int side, int target, double effort) {
  Estimate estimate;
  if (target < 0 || (target > 0 && side <= 0)) {
    estimate.interval = true;
    return estimate;
  }
  if (target == 0 || side > BitsPerWord) {
    estimate.boards = target == 0 ? 1 : 0;
    estimate.interval = target == 0;
    estimate.low = estimate.high = estimate.boards;
    estimate.atLeast = target == 0 ? 1 : 0;
    return estimate;
  }
  std::vector<long double> results;
  if (!row.attacks.lines) {
    constexpr int KingWidest = 14;
    constexpr int HorseWidest = 8;
    const StepModel model(row.attacks, side);
    results = RunAll(model, row, side, target, effort);
    // Kings up to side 16 make one block, counted whole; past it, narrower blocks keep the
    // count within the time.
    const int widest =
        HasStep(row.attacks, {1, 1}) ? (side <= 2 * HorseWidest ? side : KingWidest) : HorseWidest;
    estimate.atLeast = BlockLowerBound(row, side, target, widest, CountsByPieces);
  } else if (HasStep(row.attacks, {0, 1})) {
    const RowModel model{side, HasStep(row.attacks, {1, 1})};
    results = RunAll(model, row, side, target, effort);
  } else {
    const DiagonalModel model(side);
    results = RunAll(model, row, side, target, effort);
  }
  Summarise(results, estimate);
  // An interval wholly below a proven bound missed boards the samples should have met.
  if (estimate.scale == 0 && estimate.atLeast > estimate.boards) {
    estimate.interval = estimate.interval && estimate.atLeast <= estimate.high;
    estimate.boards = estimate.atLeast.get_d();
    if (estimate.interval) {
      estimate.low = std::max(estimate.low, estimate.boards);
    }
  }
  return estimate;
}
