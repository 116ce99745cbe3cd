#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "estimate/estimate_models.h"
#include "estimate/walk_engine.h"

namespace walk {

namespace {

constexpr double QueenStepCost = 35; // a step, and each row it surveys
constexpr double QueenRowCost = 0.385;
constexpr long double QueenTwist = 0.75L;

// Queens: a unit is a row too, but the walk takes next the row with the fewest free cells (each
// row is still decided once, so each board is one path); the tightest rows, met late in a
// fixed order, are where walks die.
struct QueenModel : Defaults {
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

  int Units() const { return side; }
  double UnitCost() const { return QueenStepCost + side * QueenRowCost; }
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
    // Summed in locals: sums kept in the state go through memory at every row.
    int fewest = MaskBits + 1;
    int next = state.row;
    double tight = 0;
    double loose = 0;
    for (Mask rows = LowBits(side) & ~state.decided; rows != 0; rows &= rows - 1) {
      const int row = __builtin_ctzll(rows);
      const int free = Bits(FreeIn(state, row));
      tight += logs[free];
      loose += logs[free + 1];
      if (free < fewest) {
        fewest = free;
        next = row;
      }
    }
    state.tight = tight;
    state.loose = loose;
    state.row = next;
  }
};

// Below a prefix the walks score each free cell alike: looking a row ahead halves the walks
// that fit in the plan's time and leaves their spread as it was.
struct QueenPrefixModel : QueenModel {
  static constexpr bool LookAhead = false;
};

template <class Model = QueenModel> Model MakeQueenModel(int side) {
  Model model{};
  model.side = side;
  model.logs[0] = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < model.logs.size(); ++i) {
    model.logs[i] = std::log(static_cast<double>(i));
  }
  return model;
}

} // namespace

std::vector<long double> SampleQueens(const Job& job) {
  return RunAll(MakeQueenModel(job.side), job, job.target);
}

// NOLINTBEGIN(bugprone-easily-swappable-parameters)
std::optional<long double> QueensBelow(int side, int target, const std::vector<int>& pieces,
                                       int cell, std::size_t walks, std::uint64_t seed) {
  // NOLINTEND(bugprone-easily-swappable-parameters)
  const auto model = MakeQueenModel<QueenPrefixModel>(side);
  QueenModel::State start;
  for (const int piece : pieces) {
    start.row = piece / side;
    model.Place(start, start.row, piece % side);
    start.decided |= Mask{1} << start.row;
  }
  const int row = cell / side;
  if (row < side && cell % side != 0 && (start.decided >> row & 1U) == 0) {
    return std::nullopt; // a row begun and still empty: its first cells are out
  }
  start.decided |= LowBits(row);
  const int left = target - static_cast<int>(pieces.size());
  if (left < 0) {
    return 0;
  }
  return Run<QueenPrefixModel>(model, left, walks, seed, nullptr)
      .EstimateFrom({start}, Bits(start.decided));
}

} // namespace walk
