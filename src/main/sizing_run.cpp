#include "main/sizing_run.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>

#include "board/board.h"
#include "estimate/sizing.h"
#include "file/block_writer.h"
#include "main/beside.h"
#include "main/progress.h"
#include "parts/cut_points.h"
#include "search/range.h"

namespace {

// The walk that counts the boards up to its allowance of steps, with --progress showing its
// count; its last status line says whether it went to its end.
struct WalkCount {
  std::uint64_t boards = 0;
  bool whole = false;
};

class CountingWalk {
public:
  // part: the stretch of the order to walk, none for the whole run.
  CountingWalk(const Case& puzzle, std::ostream& err, WalkFunction search,
               const RunOptions& options, std::uint64_t steps, const StartPoint& start,
               const BoardRange* part = nullptr)
      : walk_([this, &puzzle, search, steps, &start, part](const std::atomic<bool>& /*stop*/) {
          // Ends within its allowance, so that where it ends is the same on any machine.
          SearchLimits limits;
          limits.allowance = AllowanceFor(*puzzle.kind, steps);
          const BoardVisitor count = [this](const Board& /*board*/) {
            boards_.store(boards_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            return true;
          };
          // A resumed run walks what is left after the file's last board.
          whole_ = WalkRest(puzzle, search, start, part, limits, count);
        }) {
    if (options.progress) {
      progress_.emplace(
          err, options.progressOnTerminal, "counted", BlockSizeOf(puzzle.side),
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

// An estimate of the whole run made one of what is left after the held boards: each figure less
// them, none below zero.
Estimate Remaining(Estimate estimate, std::uint64_t held) {
  const auto boards = static_cast<long double>(held);
  estimate.boards = std::max(estimate.boards - boards, 0.0L);
  estimate.low = std::max(estimate.low - boards, 0.0L);
  estimate.high = std::max(estimate.high - boards, 0.0L);
  estimate.atLeast -= static_cast<unsigned long>(held);
  if (estimate.atLeast < 0) {
    estimate.atLeast = 0;
  }
  return estimate;
}

// The count of a kind without an exact method: the walk, and the estimate beside it where the
// walk does not end at once.
Sizing CountByWalk(const Case& puzzle, std::ostream& err, WalkFunction search,
                   const RunOptions& options, const Counting& counting, const StartPoint& start) {
  Sizing sizing;
  CountingWalk walk(puzzle, err, search, options, counting.walkSteps, start);
  Estimate estimate;
  std::optional<Beside> estimator;
  if (!walk.WaitFor(counting.walkAlone) && counting.estimate != nullptr) {
    estimator.emplace(
        [&estimate, &counting, puzzle, threads = options.threads](const std::atomic<bool>& stop) {
          estimate = counting.estimate(puzzle, &stop, threads);
        });
  }
  const WalkCount walked = walk.Join();
  if (estimator) {
    // A walk that ended has the count; the estimate is called off.
    estimator->Join(walked.whole);
  }
  if (!walked.whole && !estimator && counting.estimate != nullptr) {
    // Stopped at its allowance before the estimate was started: the line must not depend on
    // when that was.
    estimate = counting.estimate(puzzle, nullptr, options.threads);
  }
  sizing.boards = static_cast<unsigned long>(walked.boards);
  if (!walked.whole) {
    AddEstimate(Remaining(estimate, start.held), sizing);
  }
  return sizing;
}

// A part's size made one of what is left after the held boards, which lie in the part: each
// figure less them, none below zero.
Sizing LessHeld(Sizing sizing, std::uint64_t held) {
  const auto boards = static_cast<long double>(held);
  sizing.boards -= static_cast<unsigned long>(held);
  if (sizing.boards < 0) {
    sizing.boards = 0;
  }
  sizing.estimate = std::max(sizing.estimate - boards, 0.0L);
  sizing.low = std::max(sizing.low - boards, 0.0L);
  sizing.high = std::max(sizing.high - boards, 0.0L);
  return sizing;
}

} // namespace

void CountBoards(const Run& run, std::ostream& out, std::ostream& err) {
  const Case& puzzle = run.puzzle;
  const PieceRow* const kind = puzzle.kind;
  const WalkFunction search = run.search;
  const RunOptions& options = run.options;
  const Counting& counting = run.counting;
  const StartPoint& start = run.start;
  const PartPlan* const plan = run.plan;
  Sizing sizing;
  if (kind != nullptr && plan != nullptr) {
    sizing = LessHeld(SizePart(*plan, options.part), start.held);
    if (sizing.form != SizingForm::Exact) {
      // The part's own walk, within the same allowance: its count where it ends.
      CountingWalk walk(puzzle, err, search, options, counting.walkSteps, start, &*run.part);
      const WalkCount walked = walk.Join();
      if (walked.whole) {
        sizing.form = SizingForm::Exact;
        sizing.boards = static_cast<unsigned long>(walked.boards);
      } else if (sizing.boards < static_cast<unsigned long>(walked.boards)) {
        sizing.boards = static_cast<unsigned long>(walked.boards);
      }
    }
  } else if (kind != nullptr) {
    std::optional<mpz_class> exact;
    if (counting.exact != nullptr) {
      exact = counting.exact(puzzle, nullptr, options.threads);
    }
    if (exact) {
      // The file holds the run's first boards, so the rest is the count less them.
      sizing.boards = *exact - static_cast<unsigned long>(start.held);
      if (sizing.boards < 0) {
        sizing.boards = 0;
      }
    } else {
      sizing = CountByWalk(puzzle, err, search, options, counting, start);
    }
  }
  out << '\n' << SizingLine(sizing, BlockSizeOf(puzzle.side));
  if (start.held > 0) {
    out << ", after the " << BoardsWord(start.held) << ' ' << SolutionFileName << " holds";
  }
  out << '\n';
}
