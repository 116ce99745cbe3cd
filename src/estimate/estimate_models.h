// The estimate's walk models, one a file, each run by the engine: the sixteen runs' estimates.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "board/limits.h"
#include "rules/case.h"
#include "rules/rules.h"

namespace walk {

// One case to estimate, and how much work to spend on it.
struct Job {
  const PieceRow* kind;
  int side;
  int target;
  double effort;
  const std::atomic<bool>* stop;
  int threads; // that share the runs
};

// A row at a time, the free cells those no line of a piece above crosses (rooks: columns alone).
std::vector<long double> SampleRows(const Job& job, bool diagonals);

// Queens: a row at a time, the tightest row next, guided by the free cells of the rows ahead.
std::vector<long double> SampleQueens(const Job& job);

// Queens: the boards whose cells before cell hold exactly pieces (ascending cells), estimated
// by walks walks seeded with seed; nothing where the prefix ends in a row begun without a queen.
std::optional<long double> QueensBelow(int side, int target, const std::vector<int>& pieces,
                                       int cell, std::size_t walks, std::uint64_t seed);

// Elephants: a falling diagonal at a time, the shortest first.
std::vector<long double> SampleDiagonals(const Job& job);

// Kings at the maximum: a band of 2 x 2 squares at a time, each drawn evenly given the one above.
std::vector<long double> SampleKingBands(const Job& job);

// Kings at the maximum below any prefix: walks walks, seeded with seed, draw the switch points
// of the bands from the last up, and the boards below a prefix ending in a band are counted
// for each walk's bands below it. Prefixes sized by one sample err together.
class KingsSample {
public:
  KingsSample(int side, std::size_t walks, std::uint64_t seed);
  // The boards whose cells before cell hold exactly pieces (ascending cells).
  long double Below(const std::vector<int>& pieces, int cell) const;

  // The walks as they were with the bands below one drawn.
  struct Sample {
    std::vector<std::vector<int>> points; // each walk's switch points
    std::vector<double> boards;           // the boards each walk's switch points leave
    std::vector<double> weights;          // each walk's weight, over the mean
    long double scale = 1;                // the walks' mean weight, multiplied over the bands
  };

private:
  friend class KingsCursor;
  int side_;
  int n_;                       // squares a band
  std::vector<Sample> samples_; // by the band the prefixes end in
};

// Sizes prefixes as the sample's Below does, keeping each walk's chains from one prefix to the
// next: a prefix in the band and row of the last one, differing from it in a few columns,
// costs those columns' steps alone.
class KingsCursor {
public:
  explicit KingsCursor(const KingsSample& sample);
  ~KingsCursor();
  KingsCursor(const KingsCursor&) = delete;
  KingsCursor& operator=(const KingsCursor&) = delete;
  KingsCursor(KingsCursor&&) = delete;
  KingsCursor& operator=(KingsCursor&&) = delete;

  // The boards whose cells before cell hold exactly pieces (ascending cells).
  long double Below(const std::vector<int>& pieces, int cell);

private:
  struct State;
  std::unique_ptr<State> state_;
};

// Kinds that attack nearby cells alone: units of up to four cells in bands of two rows, 2 x 2
// squares where squares (kings), else pairs of cells a jump joins (horses).
std::vector<long double> SampleSteps(const Job& job, bool squares);

// A prefix to estimate below (the pieces on the board's cells before cell, ascending, the rest
// open), the work its walks may take, in cell visits, and their seed.
struct Below {
  const std::vector<int>& pieces;
  int cell;
  double work;
  std::uint64_t seed;
};

// What walks below a prefix found: the estimate of its boards, and the cell visits they took.
struct BelowEstimate {
  long double boards = 0;
  std::uint64_t cells = 0;
};

// The boards below prefix, walked by the units of SampleSteps, kept to the cells from the
// prefix's end on.
BelowEstimate StepsBelow(const Case& puzzle, bool squares, const Below& prefix);

// The same by the falling diagonals of SampleDiagonals.
BelowEstimate DiagonalsBelow(const Case& puzzle, const Below& prefix);

// A board the walks laid, as its rows' bits (y in row x at bit y of rows[x]), and its weight,
// the share of the run's boards it stands for: the weights of a sample's boards sum to 1.
struct WeighedBoard {
  std::array<std::uint64_t, MaskBits> rows;
  long double weight;
};

// How many walks a sample takes: as many as work allows (cells), more where that lays fewer than
// boards, within mostWork.
struct SampleSize {
  double work;
  double mostWork;
  std::size_t boards;
};

// Boards drawn by the walks of the kind's own estimate, its units taken in an order that
// decides the board's first cells last (kings below their maximum and horses: the bands from
// the last up; elephants: the longest diagonals last; queens below their maximum: the rows
// from the last up), so that the walks' boards differ most where the order of boards does.
// size says how many walks; threads share the runs, which change nothing. Nothing for
// rooks, whose prefixes are counted, kings and queens at their maximum, or past 64 x 64.
std::optional<std::vector<WeighedBoard>> SampleBoards(const Case& puzzle, const SampleSize& size,
                                                      int threads);

// The same by the units of SampleSteps and of SampleDiagonals.
std::vector<WeighedBoard> StepBoards(const Case& puzzle, bool squares, const SampleSize& size,
                                     int threads);
std::vector<WeighedBoard> DiagonalBoards(const Case& puzzle, const SampleSize& size, int threads);
// Queens below the maximum, a row at a time as rooks are walked, the rows from the last up.
std::vector<WeighedBoard> RowBoards(const Case& puzzle, const SampleSize& size, int threads);

// The boards below prefix by the units of the kind's own estimate, for the kinds whose units
// are kept to a prefix (kings below their maximum, horses, elephants); nothing for the others.
std::optional<BelowEstimate> UnitsBelow(const Case& puzzle, const Below& prefix);

} // namespace walk
