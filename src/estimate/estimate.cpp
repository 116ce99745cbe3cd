#include "estimate/estimate.h"

#include "board/limits.h"
#include "count/count.h"
#include "estimate/block_bound.h"
#include "estimate/estimate_models.h"
#include "estimate/estimate_statistics.h"
#include "estimate/sizing.h"

#include <algorithm>

namespace {

// The sixteen runs' estimates, from the walk the piece table names for the kind.
std::vector<long double> Sample(const walk::Job& job) {
  const PieceRow& kind = *job.kind;
  switch (kind.estimate) {
  case EstimateKind::Rows:
    return walk::SampleRows(job, false);
  case EstimateKind::Queens:
    return walk::SampleQueens(job);
  case EstimateKind::Diagonals:
    return walk::SampleDiagonals(job);
  case EstimateKind::Squares:
    return job.target == kind.maximum(job.side) ? walk::SampleKingBands(job)
                                                : walk::SampleSteps(job, true);
  case EstimateKind::JumpPairs:
    return walk::SampleSteps(job, false);
  }
  return {};
}

} // namespace

namespace {

// The units of the kind's estimate that lay boards: kings below their maximum, horses and
// elephants, whose units keep to a prefix too, and queens below their maximum, a row at a time.
enum class Units { None, Diagonals, Squares, JumpPairs, Rows };

Units UnitsOf(const Case& puzzle) {
  const PieceRow& kind = *puzzle.kind;
  if (puzzle.side <= 0 || puzzle.side > MaskBits) {
    return Units::None;
  }
  switch (kind.estimate) {
  case EstimateKind::Diagonals:
    return Units::Diagonals;
  case EstimateKind::Squares:
    return puzzle.target == kind.maximum(puzzle.side) ? Units::None : Units::Squares;
  case EstimateKind::JumpPairs:
    return Units::JumpPairs;
  case EstimateKind::Queens:
    // At the maximum every row holds a queen, and walks that take the rows in order die out
    // where the tightest row first does not: their boards are too few.
    return puzzle.target < kind.maximum(puzzle.side) ? Units::Rows : Units::None;
  case EstimateKind::Rows:
    break;
  }
  return Units::None;
}

} // namespace

std::optional<walk::BelowEstimate> walk::UnitsBelow(const Case& puzzle, const Below& prefix) {
  switch (UnitsOf(puzzle)) {
  case Units::Diagonals:
    return DiagonalsBelow(puzzle, prefix);
  case Units::Squares:
    return StepsBelow(puzzle, true, prefix);
  case Units::JumpPairs:
    return StepsBelow(puzzle, false, prefix);
  case Units::Rows:
  case Units::None:
    break;
  }
  return std::nullopt;
}

std::optional<std::vector<walk::WeighedBoard>>
walk::SampleBoards(const Case& puzzle, const SampleSize& size, int threads) {
  if (puzzle.target <= 0) {
    return std::nullopt;
  }
  switch (UnitsOf(puzzle)) {
  case Units::Diagonals:
    return DiagonalBoards(puzzle, size, threads);
  case Units::Squares:
    return StepBoards(puzzle, true, size, threads);
  case Units::JumpPairs:
    return StepBoards(puzzle, false, size, threads);
  case Units::Rows:
    return RowBoards(puzzle, size, threads);
  case Units::None:
    break;
  }
  return std::nullopt;
}

namespace {

mpz_class LowerBound(const walk::Job& job) {
  const LowerBlocks blocks = job.kind->blocks;
  if (blocks.widest == 0) {
    return 0;
  }
  const int widest = job.side <= blocks.wholeUpTo ? job.side : blocks.widest;
  const std::atomic<bool>* stop = job.stop;
  return BlockLowerBound({job.kind, job.side, job.target}, widest,
                         [stop](const PieceRow& kind, int width, int height, int maxPieces) {
                           return CountsByPieces(kind, width, height, maxPieces, stop);
                         });
}

} // namespace

Estimate EstimateCount(const Case& puzzle, const std::atomic<bool>* stop, int threads) {
  return EstimateCount(puzzle, 1.0, stop, threads);
}

Estimate EstimateCount(const Case& puzzle, double effort, const std::atomic<bool>* stop,
                       int threads) {
  const PieceRow& kind = *puzzle.kind;
  const int side = puzzle.side;
  const int target = puzzle.target;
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
  const walk::Job job{&kind, side, target, effort, stop, threads};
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
