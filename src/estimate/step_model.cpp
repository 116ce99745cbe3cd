#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "estimate/estimate_models.h"
#include "estimate/walk_engine.h"
#include "rules/attack_graph.h"

namespace walk {

namespace {

// Kings and horses: units of up to four cells, in bands of two rows; a cell is free when no
// cell its steps reach holds a piece.
struct StepModel : Defaults {
  struct State {
    Rows rows{};
  };
  static constexpr int MostCells = 4;
  struct Unit {
    std::array<int, MostCells> cells{};
    int count = 0;
  };
  int side;
  std::vector<Unit> units;
  std::vector<bool> bandEnds; // the walks are resampled after these units
  bool everyUnit;             // or after every unit
  int steps;
  std::vector<std::vector<int>> reach; // per cell x * 64 + y, the cells its steps reach

  // squares: units are 2 x 2 squares (kings), else pairs of cells a jump joins (horses);
  // upward: the bands from the last one up, each from its end, the walks resampled after every
  // unit (so that they stay apart in the cells decided last, the board's first).
  StepModel(const AttackSet& set, int side, bool squares, bool upward = false)
      : side(side), everyUnit(upward), steps(set.count),
        reach(static_cast<std::size_t>(MaskBits) * side) {
    for (int band = 0; band < side / 2; ++band) {
      const std::size_t first = units.size();
      const int x = upward ? side - 2 - 2 * band : 2 * band;
      if (squares) {
        AddSquares(x);
      } else {
        AddJumpPairs(x);
      }
      if (upward) {
        std::reverse(units.begin() + static_cast<std::ptrdiff_t>(first), units.end());
      }
      bandEnds.resize(units.size(), false);
      bandEnds.back() = true;
    }
    const AttackGraph graph(set, side);
    for (int from = 0; from < graph.cells(); ++from) {
      for (const int* next = graph.begin(from); next != graph.end(from); ++next) {
        reach[Cell(from / side, from % side)].push_back(Cell(*next / side, *next % side));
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
  static int Cell(int x, int y) { return x * MaskBits + y; }
  int Units() const { return static_cast<int>(units.size()); }
  double UnitCost() const { return StepCost + static_cast<double>(units[0].count * steps); }
  bool Checkpoint(int unit) const { return everyUnit || bandEnds[unit]; }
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
  void Place(State& state, int unit, int index) const { Lay(state, units[unit].cells[index]); }
  static const Rows& Board(const State& state) { return state.rows; }
  static void Lay(State& state, int cell) {
    state.rows[cell / MaskBits] |= Mask{1} << (cell % MaskBits);
  }

  // Below a prefix: the pieces on the board's cells before first, the rest open. A unit keeps
  // its cells from first on; one that a piece stands in is decided (its other cells are
  // attacked), as is one with no cells left. Returns the state the prefix leaves.
  State From(const std::vector<int>& pieces, int first) {
    State start;
    std::vector<bool> taken(static_cast<std::size_t>(side) * side, false);
    for (const int piece : pieces) {
      taken[piece] = true;
      Lay(start, Cell(piece / side, piece % side));
    }
    std::vector<Unit> kept;
    std::vector<bool> ends;
    for (std::size_t i = 0; i < units.size(); ++i) {
      Unit rest;
      bool decided = false;
      for (int j = 0; j < units[i].count; ++j) {
        const int cell = units[i].cells[j];
        const int board = cell / MaskBits * side + cell % MaskBits;
        if (board < first) {
          decided = decided || taken[board];
        } else {
          rest.cells[rest.count++] = cell;
        }
      }
      if (!decided && rest.count > 0) {
        kept.push_back(rest);
        ends.push_back(false);
      }
      if (bandEnds[i] && !ends.empty()) {
        ends.back() = true;
      }
    }
    units = std::move(kept);
    bandEnds = std::move(ends);
    return start;
  }
};

} // namespace

std::vector<long double> SampleSteps(const Job& job, bool squares) {
  const StepModel model(job.kind->attacks, job.side, squares);
  return RunAll(model, job, job.target);
}

std::vector<WeighedBoard> StepBoards(const Case& puzzle, bool squares, const SampleSize& size,
                                     int threads) {
  const StepModel model(puzzle.kind->attacks, puzzle.side, squares, true);
  return SampleAll(model, puzzle, size, threads);
}

BelowEstimate StepsBelow(const Case& puzzle, bool squares, const Below& prefix) {
  return RunBelow(StepModel(puzzle.kind->attacks, puzzle.side, squares), puzzle, prefix);
}

} // namespace walk
