#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "estimate/estimate_models.h"
#include "estimate/walk_engine.h"

namespace walk {

namespace {

// Rooks (and queens in order): a unit is a row, the free cells those no line of a piece above
// crosses.
struct RowModel : Defaults {
  struct State {
    Mask columns = 0;
    Mask falling = 0; // diagonals going down to the right, as they cross the current row
    Mask rising = 0;
  };
  int side;
  bool diagonals;

  int Units() const { return side; }
  double UnitCost() const { return StepCost + side / SelectShare; }
  Mask Free(const State& state, int /*unit*/) const {
    return LowBits(side) & ~(state.columns | state.falling | state.rising);
  }
  static void Place(State& state, int /*unit*/, int cell) { Place(state, cell); }
  static void Place(State& state, int cell) {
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

// Queens' rows from the last up, each walk keeping the board it lays: the lines cross the rows
// alike either way, so unit u is the board's row side - 1 - u.
struct RowRecord : RowModel {
  struct State {
    RowModel::State lines;
    Rows rows{};
  };
  Mask Free(const State& state, int unit) const { return RowModel::Free(state.lines, unit); }
  void Place(State& state, int unit, int cell) const {
    RowModel::Place(state.lines, cell);
    state.rows[side - 1 - unit] |= Mask{1} << cell;
  }
  void Next(State& state) const { RowModel::Next(state.lines); }
  static const Rows& Board(const State& state) { return state.rows; }
};

} // namespace

std::vector<WeighedBoard> RowBoards(const Case& puzzle, const SampleSize& size, int threads) {
  return SampleAll(RowRecord{{{}, puzzle.side, true}}, puzzle, size, threads);
}

std::vector<long double> SampleRows(const Job& job, bool diagonals) {
  const RowModel model{{}, job.side, diagonals};
  return RunAll(model, job, job.target);
}

} // namespace walk
