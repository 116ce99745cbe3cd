#include "main/sizing_run.h"

#include <atomic>
#include <limits>
#include <optional>

#include "board/block_writer.h"
#include "board/board.h"
#include "count/sizing.h"
#include "main/beside.h"
#include "main/progress.h"

namespace {

// The walk that counts the boards up to its allowance of steps, with --progress showing its
// count; its last status line says whether it went to its end.
struct WalkCount {
  std::uint64_t boards = 0;
  bool whole = false;
};

class CountingWalk {
public:
  CountingWalk(const PieceRow& row, std::ostream& err, SearchFunction search,
               const RunOptions& options, std::uint64_t steps)
      : walk_([this, &row, search, steps](const std::atomic<bool>& /*stop*/) {
          // Ends within its allowance, so that where it ends is the same on any machine.
          SearchAllowance = steps;
          const bool whole = search(
              row,
              [this] {
                boards_.store(boards_.load(std::memory_order_relaxed) + 1,
                              std::memory_order_relaxed);
                return true;
              },
              nullptr);
          SearchAllowance = std::numeric_limits<std::uint64_t>::max();
          whole_ = whole;
        }) {
    if (options.progress) {
      progress_.emplace(
          err, options.progressOnTerminal, "counted", BlockSize(),
          [this] { return boards_.load(std::memory_order_relaxed); }, options.progressFreshLine);
    }
  }
  CountingWalk(const CountingWalk&) = delete;
  CountingWalk& operator=(const CountingWalk&) = delete;

  // Waits up to span for the walk to end; true when it has.
  bool WaitFor(std::chrono::milliseconds span) { return walk_.WaitFor(span); }

  // Waits for the walk to end; the boards counted, and whether it went to its end.
  WalkCount Join() {
    walk_.Join(false);
    if (progress_) {
      progress_->Finish(whole_);
      progress_.reset();
    }
    return {boards_.load(std::memory_order_relaxed), whole_};
  }

private:
  std::atomic<std::uint64_t> boards_{0};
  std::atomic<bool> whole_{false};
  std::optional<Progress> progress_;
  Beside walk_; // last, so that it goes first
};

// The count of a kind without an exact method: the walk, and the estimate beside it where the
// walk does not end at once.
Sizing CountByWalk(const PieceRow& row, std::ostream& err, SearchFunction search,
                   const RunOptions& options, const Counting& counting) {
  Sizing sizing;
  CountingWalk walk(row, err, search, options, counting.walkSteps);
  Estimate estimate;
  std::optional<Beside> estimator;
  if (!walk.WaitFor(counting.walkAlone) && counting.estimate != nullptr) {
    estimator.emplace(
        [&estimate, &counting, &row, side = M, target = N](const std::atomic<bool>& stop) {
          estimate = counting.estimate(row, side, target, &stop);
        });
  }
  const WalkCount walked = walk.Join();
  if (estimator) {
    // A walk that ended has the count; the estimate is called off.
    estimator->Join(walked.whole);
  }
  sizing.boards = static_cast<unsigned long>(walked.boards);
  if (!walked.whole) {
    AddEstimate(estimate, sizing);
  }
  return sizing;
}

} // namespace

void CountBoards(const PieceRow* row, std::ostream& out, std::ostream& err, SearchFunction search,
                 const RunOptions& options, const Counting& counting) {
  Sizing sizing;
  if (row != nullptr) {
    std::optional<mpz_class> exact;
    if (counting.exact != nullptr) {
      exact = counting.exact(*row, M, N, nullptr);
    }
    if (exact) {
      sizing.boards = *exact;
    } else {
      sizing = CountByWalk(*row, err, search, options, counting);
    }
  }
  out << '\n' << SizingLine(sizing, BlockSize()) << '\n';
}
