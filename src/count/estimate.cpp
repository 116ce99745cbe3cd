#include "count/estimate.h"

#include "count/count.h"
#include "count/sizing.h"
#include "search/bounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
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
constexpr double QueenStepCost = 35;    // the queens' walk: a step, and each row it surveys
constexpr double QueenRowCost = 0.385;
constexpr std::size_t FewestWalks = 16;
constexpr double MostBytes = 40e6; // the walks of one thread, twice over for resampling
constexpr double MostWalks = 200000;
// The runs' mean plus or minus this many standard errors: Student's t with 15 degrees gives
// 2.131, but the runs' spread is itself a sample and their tail is long; sweeps over cases with
// known counts missed about one in twenty at 2.131 and one in seventy at 2.6.
constexpr long double Spread95 = 2.6L;
constexpr long double ArithmeticSlack = 1e-12L; // relative, far above long double's rounding
constexpr long double LargestShare = 0.25L;     // of the runs' sum, for any one run
constexpr long double LargestLogSpread = 0.35L; // standard deviation of the runs' logarithms
constexpr long double HalvesApart = 3.0L;       // standard errors between the threads' means
constexpr int LookAheadUpTo = 8;
// Blocks for the lower bound: kings up to side 16 make one block, counted whole; past it,
// narrower blocks keep the count within the time. Horses' rows a step reaches stay within 16.
constexpr int KingWidest = 14;
constexpr int KingWholeUpTo = 16;
constexpr int HorseWidest = 8;
constexpr long double QueenTwist = 0.75L;
constexpr long double KingTwist = 0.25L;
constexpr double SelectShare = 4; // NthBit runs over a mask's bits: about side / 4 on average

bool HasStep(const AttackSet& set, Step step) {
  for (int i = 0; i < set.count; ++i) {
    if (set.steps[i].dx == step.dx && set.steps[i].dy == step.dy) {
      return true;
    }
  }
  return false;
}

double Uniform(std::mt19937_64& random) {
  constexpr int MantissaBits = 53;
  return static_cast<double>(random() >> (MaskBits - MantissaBits)) *
         std::ldexp(1.0, -MantissaBits);
}

// The set bits of mask, inline: without -mpopcnt the builtin is a library call, and the queens'
// walk counts a mask for each row at each step.
int Bits(Mask mask) {
  constexpr Mask Pairs = 0x5555555555555555ULL;
  constexpr Mask Quads = 0x3333333333333333ULL;
  constexpr Mask Bytes = 0x0f0f0f0f0f0f0f0fULL;
  constexpr Mask Ones = 0x0101010101010101ULL;
  constexpr int TopByte = 56;
  mask -= (mask >> 1) & Pairs;
  mask = (mask & Quads) + ((mask >> 2) & Quads);
  mask = (mask + (mask >> 4)) & Bytes;
  return static_cast<int>((mask * Ones) >> TopByte);
}

Mask LowBits(int count) { return count >= MaskBits ? ~Mask{0} : (Mask{1} << count) - 1; }

// Queens and rooks: a unit is a row, the free cells those no line of a piece above crosses.
struct RowModel {
  struct State {
    Mask columns = 0;
    Mask falling = 0; // diagonals going down to the right, as they cross the current row
    Mask rising = 0;
  };
  int side;
  bool diagonals;

  static constexpr bool OwnScores = false;
  static constexpr bool LookAhead = true;
  static long double Guide(const State& /*state*/, int /*left*/, int /*unitsLeft*/) { return 0; }
  static void Survey(State& /*state*/) {}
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

// Queens: a unit is a row too, but the walk takes next the row with the fewest free cells (each
// row is still decided once, so each board is one path); the tightest rows, met late in a
// fixed order, are where walks die.
struct QueenModel {
  __extension__ typedef unsigned __int128 Diagonals; // NOLINT(modernize-use-using)
  std::array<double, MaskBits + 2> logs{};           // logs[i] = ln i, ln 0 a hopeless row
  struct State {
    Mask decided = 0;
    Mask columns = 0;
    Diagonals falling = 0; // bit column - row + side - 1
    Diagonals rising = 0;  // bit row + column
    int row = 0;           // the row to decide next
    double tight = 0;      // the sums of Guide, with no row left empty and with any
    double loose = 0;
  };
  int side;

  static constexpr bool OwnScores = false;
  static constexpr bool LookAhead = true;
  int Units() const { return side; }
  double UnitCost() const { return QueenStepCost + side * QueenRowCost; }
  static bool Checkpoint(int /*unit*/) { return true; }
  Mask FreeIn(const State& state, int row) const {
    const auto falling = static_cast<Mask>(state.falling >> (side - 1 - row));
    const auto rising = static_cast<Mask>(state.rising >> row);
    return LowBits(side) & ~(state.columns | falling | rising);
  }
  Mask Free(const State& state, int /*unit*/) const { return FreeIn(state, state.row); }
  void Place(State& state, int /*unit*/, int cell) const {
    state.columns |= Mask{1} << cell;
    state.falling |= Diagonals{1} << (cell - state.row + side - 1);
    state.rising |= Diagonals{1} << (state.row + cell);
  }
  // The logarithm of the free cells of the rows still to decide (one more where a row may stay
  // empty): walks whose rows are tighter have fewer boards ahead.
  static long double Guide(const State& state, int left, int unitsLeft) {
    return QueenTwist * (unitsLeft > left ? state.loose : state.tight);
  }
  void Next(State& state) const {
    state.decided |= Mask{1} << state.row;
    Survey(state);
  }
  // Takes the undecided row with the fewest free cells next, and sums the guide's logarithms.
  void Survey(State& state) const {
    int fewest = MaskBits + 1;
    state.tight = 0;
    state.loose = 0;
    for (Mask rows = LowBits(side) & ~state.decided; rows != 0; rows &= rows - 1) {
      const int row = __builtin_ctzll(rows);
      const int free = Bits(FreeIn(state, row));
      state.tight += logs[free];
      state.loose += logs[free + 1];
      if (free < fewest) {
        fewest = free;
        state.row = row;
      }
    }
  }
};

// Kings at the maximum: one king in each 2 x 2 square, and a unit is a band of squares (two
// rows). Along a band a king on a square's right column is never followed by one on the left
// column, so a band's columns are a switch point; a king may stand on its square's top row
// only where no bottom-row king of the band above touches it. Each band is drawn evenly from
// all the bands that fit below the one before: the switch point by the number of top/bottom
// choices it leaves, then each of those choices as likely.
struct KingBandModel {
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
  static void Survey(State& /*state*/) {}
  int Units() const { return squares; }
  double UnitCost() const { return StepCost * squares; }
  static bool Checkpoint(int /*unit*/) { return true; }
  Mask Free(const State& /*state*/, int /*unit*/) const { return LowBits(squares + 1); }
  static void Next(State& /*state*/) {}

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
  static constexpr bool OwnScores = false;
  static constexpr bool LookAhead = false;
  static long double Guide(const State& /*state*/, int /*left*/, int /*unitsLeft*/) { return 0; }
  static void Survey(State& /*state*/) {}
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
    std::array<Mask, MaskBits> rows{};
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
      : side(side), steps(set.count), reach(static_cast<std::size_t>(MaskBits) * side) {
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
  static constexpr bool OwnScores = false;
  static constexpr bool LookAhead = true;
  static long double Guide(const State& /*state*/, int /*left*/, int /*unitsLeft*/) { return 0; }
  static void Survey(State& /*state*/) {}
  static int Cell(int x, int y) { return x * MaskBits + y; }
  int Units() const { return static_cast<int>(units.size()); }
  double UnitCost() const { return StepCost + static_cast<double>(units[0].count * steps); }
  bool Checkpoint(int unit) const { return (unit + 1) % unitsPerBand == 0; }
  Mask Free(const State& state, int unit) const {
    const Unit& cells = units[unit];
    Mask free = 0;
    for (int i = 0; i < cells.count; ++i) {
      const std::vector<int>& reached = reach[cells.cells[i]];
      const bool taken = std::any_of(reached.begin(), reached.end(), [&state](int cell) {
        return ((state.rows[cell / MaskBits] >> (cell % MaskBits)) & 1U) != 0;
      });
      if (!taken) {
        free |= Mask{1} << i;
      }
    }
    return free;
  }
  void Place(State& state, int unit, int index) const {
    const int cell = units[unit].cells[index];
    state.rows[cell / MaskBits] |= Mask{1} << (cell % MaskBits);
  }
  static void Next(State& /*state*/) {}
};

// One run of walks side by side, all seeded alike.
template <class Model> class Run {
public:
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  Run(const Model& model, int target, std::size_t walks, std::uint64_t seed,
      const std::atomic<bool>* stop)
      : model_(model), target_(target), stop_(stop), random_(seed),
        now_(walks, Walk{{}, target, 1}), next_(walks), order_(walks),
        groupStart_(static_cast<std::size_t>(target) + 2) {}

  // The run's estimate of the boards with target pieces.
  long double Estimate() {
    const int units = model_.Units();
    if (target_ > units) {
      return 0;
    }
    for (Walk& walk : now_) {
      model_.Survey(walk.state);
      walk.guide = model_.Guide(walk.state, target_, units);
      walk.weight = std::exp(walk.guide);
    }
    for (int unit = 0; unit < units; ++unit) {
      if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
        return 0;
      }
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
    long double guide = 0; // the model's guide for the walk's state
  };

  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Advance(Walk& walk, int unit, int unitsLeft) {
    if (walk.weight != 0 && walk.left > 0) {
      const Mask free = model_.Free(walk.state, unit);
      const long double empty =
          static_cast<long double>(unitsLeft - walk.left) / static_cast<long double>(unitsLeft);
      const long double total = Score(walk, unit, unitsLeft, free);
      if (total == 0) {
        if (unitsLeft - 1 < walk.left) {
          walk.weight = 0;
        }
      } else if (Uniform(random_) < empty) {
        walk.weight /= empty;
      } else {
        long double mark = Uniform(random_) * total;
        int choice = 0;
        while (choice + 1 < choices_ && mark >= scores_[choice]) {
          mark -= scores_[choice];
          ++choice;
        }
        if constexpr (Model::OwnScores) {
          walk.weight *= model_.Settle(walk.state, unit, cells_[choice], random_);
        } else {
          model_.Place(walk.state, unit, cells_[choice]);
        }
        walk.weight *= total / scores_[choice] / (1 - empty);
        --walk.left;
      }
    }
    model_.Next(walk.state);
    if (walk.weight != 0) {
      const long double guide = model_.Guide(walk.state, walk.left, unitsLeft - 1);
      walk.weight *= std::exp(static_cast<double>(guide - walk.guide));
      walk.guide = guide;
    }
  }

  // Scores each free cell of the unit by the free cells the next unit keeps when a piece stands
  // there (one more where the next unit may stay empty), so that walks head away from dead
  // ends; a cell that leaves none is a dead end. Returns the scores' sum.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  long double Score(const Walk& walk, int unit, int unitsLeft, Mask free) {
    choices_ = 0;
    if constexpr (Model::OwnScores) {
      choices_ = model_.Scores(walk.state, cells_, scores_);
    } else {
      const bool lookAhead = Model::LookAhead && unitsLeft > 1 && Bits(free) <= LookAheadUpTo;
      for (Mask rest = free; rest != 0; rest &= rest - 1) {
        const int cell = __builtin_ctzll(rest);
        long double score = 1;
        if (lookAhead) {
          typename Model::State after = walk.state;
          model_.Place(after, unit, cell);
          model_.Next(after);
          const bool mayStayEmpty = unitsLeft - 1 > walk.left - 1;
          score = Bits(model_.Free(after, unit + 1)) + (mayStayEmpty ? 1 : 0);
        }
        cells_[choices_] = cell;
        scores_[choices_++] = score;
      }
    }
    long double total = 0;
    for (int i = 0; i < choices_; ++i) {
      total += scores_[i];
    }
    return total;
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
  const std::atomic<bool>* stop_;
  std::array<int, MaskBits> cells_{};
  std::array<long double, MaskBits> scores_{};
  int choices_ = 0;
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
  return (std::uint64_t{words[0]} << (MaskBits / 2)) | words[1];
}

// One case to estimate, and how much work to spend on it.
struct Job {
  const PieceRow* row;
  int side;
  int target;
  double effort;
  const std::atomic<bool>* stop;
};

// The runs of model, half on another thread; units is the pieces the model's walks place.
template <class Model>
std::vector<long double> RunAll(const Model& model, const Job& job, int units) {
  const double work = job.effort * WorkPerSecond / (model.Units() * model.UnitCost());
  constexpr double WalkBytes = 2.0 * (sizeof(typename Model::State) + 2 * sizeof(long double));
  const auto walks = static_cast<std::size_t>(
      std::clamp(work / (Replicates / 2.0), static_cast<double>(FewestWalks),
                 std::min(MostWalks, MostBytes / WalkBytes)));
  std::vector<long double> results(Replicates);
  auto share = [&](int first) {
    for (int replicate = first; replicate < Replicates; replicate += 2) {
      const std::uint64_t seed = Seed(*job.row, job.side, job.target, replicate);
      results[replicate] = Run<Model>(model, units, walks, seed, job.stop).Estimate();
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
  estimate.boards = mean;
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
    // Widened by what the walks' long double arithmetic may have lost, so that runs that all
    // agree exactly (rooks) still hold the count.
    estimate.low = std::max(0.0L, mean - Spread95 * error) * (1 - ArithmeticSlack);
    estimate.high = (mean + Spread95 * error) * (1 + ArithmeticSlack);
  }
}

// The sixteen runs' estimates, from the walk that suits the kind and target.
std::vector<long double> Sample(const Job& job) {
  const PieceRow& row = *job.row;
  const bool kings = !row.attacks.lines && HasStep(row.attacks, {1, 1});
  if (kings && job.target == row.maximum(job.side)) {
    const KingBandModel model{job.side / 2};
    return RunAll(model, job, model.Units()); // each band takes its kings
  }
  if (!row.attacks.lines) {
    const StepModel model(row.attacks, job.side);
    return RunAll(model, job, job.target);
  }
  if (!HasStep(row.attacks, {0, 1})) {
    const DiagonalModel model(job.side);
    return RunAll(model, job, job.target);
  }
  if (!HasStep(row.attacks, {1, 1})) {
    const RowModel model{job.side, false};
    return RunAll(model, job, job.target);
  }
  QueenModel model{};
  model.side = job.side;
  model.logs[0] = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < model.logs.size(); ++i) {
    model.logs[i] = std::log(static_cast<double>(i));
  }
  return RunAll(model, job, job.target);
}

mpz_class LowerBound(const Job& job) {
  if (job.row->attacks.lines) {
    return 0;
  }
  const bool kings = HasStep(job.row->attacks, {1, 1});
  const int widest = !kings ? HorseWidest : job.side <= KingWholeUpTo ? job.side : KingWidest;
  const std::atomic<bool>* stop = job.stop;
  return BlockLowerBound(*job.row, job.side, job.target, widest,
                         [stop](const PieceRow& row, int width, int height, int maxPieces) {
                           return CountsByPieces(row, width, height, maxPieces, stop);
                         });
}

} // namespace

Estimate EstimateCount(const PieceRow& row, int side, int target, const std::atomic<bool>* stop) {
  return EstimateCount(row, side, target, 1.0, stop);
}

Estimate EstimateCount(const PieceRow& row, int side, int target, double effort,
                       const std::atomic<bool>* stop) {
  Estimate estimate;
  if (target < 0 || (target > 0 && side <= 0)) {
    estimate.interval = true;
    return estimate;
  }
  if (target == 0 || side > MaskBits) {
    estimate.boards = target == 0 ? 1 : 0;
    estimate.interval = target == 0;
    estimate.low = estimate.high = estimate.boards;
    estimate.atLeast = target == 0 ? 1 : 0;
    return estimate;
  }
  const Job job{&row, side, target, effort, stop};
  const std::vector<long double> results = Sample(job);
  if (stop != nullptr && stop->load()) {
    return {};
  }
  estimate.atLeast = LowerBound(job);
  if (stop != nullptr && stop->load()) {
    return {};
  }
  Summarise(results, estimate);
  // An interval wholly below a proven bound missed boards the samples should have met.
  const long double atLeast = ToLongDouble(estimate.atLeast);
  if (atLeast > estimate.boards) {
    estimate.interval = estimate.interval && atLeast <= estimate.high;
    estimate.boards = atLeast;
    if (estimate.interval) {
      estimate.low = std::max(estimate.low, estimate.boards);
    } else {
      estimate.low = estimate.high = 0;
    }
  }
  return estimate;
}
