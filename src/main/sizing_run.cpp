#include "main/sizing_run.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "board/block_writer.h"
#include "board/board.h"
#include "count/sizing.h"
#include "main/progress.h"

namespace {

// Takes what the estimate adds to a walk that did not end (sizing.boards, its count): a proven
// lower bound, and an interval where the estimate backs one that lies above what was counted.
void AddEstimate(const Estimate& estimate, Sizing& sizing) {
  sizing.form = SizingForm::AtLeast;
  if (estimate.atLeast > sizing.boards) {
    sizing.boards = estimate.atLeast;
  }
  if (estimate.interval && ToLongDouble(sizing.boards) <= estimate.high) {
    sizing.form = SizingForm::Estimate;
    sizing.estimate = estimate.boards;
    sizing.low = estimate.low;
    sizing.high = estimate.high;
  }
}

// The walk that counts the boards on a thread of its own, with --progress showing its count,
// until it ends or is stopped.
class CountingWalk {
public:
  CountingWalk(const PieceRow& row, std::ostream& err, SearchFunction search,
               const RunOptions& options) {
    if (options.progress) {
      progress_.emplace(
          err, options.progressOnTerminal, "counted", BlockSize(),
          [this] { return boards_.load(std::memory_order_relaxed); }, options.progressFreshLine);
    }
    walker_ = std::thread([this, &row, search] {
      const bool whole = search(
          row,
          [this] {
            boards_.store(boards_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            return true;
          },
          nullptr);
      const std::lock_guard<std::mutex> lock(mutex_);
      whole_ = whole;
      done_ = true;
      ended_.notify_one();
    });
  }
  ~CountingWalk() { Stop(); }
  CountingWalk(const CountingWalk&) = delete;
  CountingWalk& operator=(const CountingWalk&) = delete;

  // Waits up to span for the walk to end; true when it has.
  bool WaitFor(std::chrono::milliseconds span) {
    std::unique_lock<std::mutex> lock(mutex_);
    return ended_.wait_for(lock, span, [this] { return done_; });
  }

  // Stops the walk where it is, unless it has ended; the boards counted, and whether the walk
  // went to its end.
  std::pair<std::uint64_t, bool> Stop() {
    if (walker_.joinable()) {
      if (!WaitFor(std::chrono::milliseconds(0))) {
        SearchStop = true;
      }
      walker_.join();
      SearchStop = false;
      if (progress_) {
        progress_->Finish();
      }
    }
    return {boards_.load(std::memory_order_relaxed), whole_};
  }

private:
  std::atomic<std::uint64_t> boards_{0};
  std::optional<Progress> progress_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  bool whole_ = false;
  std::thread walker_;
};

} // namespace

// Sizes the run without writing; the line on out gives what the file would hold.
void CountBoards(const PieceRow* row, std::ostream& out, std::ostream& err, SearchFunction search,
                 const RunOptions& options, const Counting& counting) {
  Sizing sizing;
  if (row != nullptr) {
    std::optional<mpz_class> exact;
    if (counting.exact != nullptr) {
      exact = counting.exact(*row, M, N);
    }
    if (exact) {
      sizing.boards = *exact;
    } else {
      CountingWalk walk(*row, err, search, options);
      // Most walks that end at all end at once; for the others the estimate starts beside
      // the walk, and is called off if the walk ends after all.
      std::atomic<bool> walkEnded{walk.WaitFor(counting.walkAlone)};
      Estimate estimate;
      std::thread estimator;
      if (!walkEnded && counting.estimate != nullptr) {
        estimator = std::thread([&estimate, &walkEnded, &counting, row, side = M, target = N] {
          estimate = counting.estimate(*row, side, target, &walkEnded);
        });
      }
      walk.WaitFor(counting.walkFor);
      const auto [walked, whole] = walk.Stop();
      walkEnded = whole;
      if (estimator.joinable()) {
        estimator.join();
      }
      sizing.boards = static_cast<unsigned long>(walked);
      if (!whole) {
        AddEstimate(estimate, sizing);
      }
    }
  }
  out << '\n' << SizingLine(sizing, BlockSize()) << '\n';
}
