#include "main/writing_run.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "board/block_writer.h"
#include "board/board.h"
#include "count/sizing.h"
#include "main/progress.h"

int FileFailure(std::ostream& err, const char* doing, int error, const std::string& after) {
  err << "placements: cannot " << doing << ' ' << SolutionFileName << ": " << std::strerror(error)
      << (after.empty() ? "" : "; ") << after << '\n';
  return 1;
}

namespace {

// Works out the run's total on a thread of its own while the search goes on and hands it to
// progress: exactly where a method applies, else an estimate; never by a walk, which would be
// the run itself. Stops the estimate when the run ends first.
class TotalBeside {
public:
  TotalBeside(const PieceRow& row, const Counting& counting, Progress& progress)
      : thread_([this, &row, &counting, &progress, side = M, target = N] {
          std::optional<mpz_class> exact;
          if (counting.exact != nullptr) {
            exact = counting.exact(row, side, target);
          }
          if (exact) {
            progress.SetTotal({ProgressTotal::Form::Exact, ToLongDouble(*exact)});
          } else if (counting.estimate != nullptr) {
            const Estimate estimate = counting.estimate(row, side, target, &stop_);
            if (!stop_ && estimate.interval) {
              progress.SetTotal({ProgressTotal::Form::Estimated, estimate.boards});
            }
          }
        }) {}
  ~TotalBeside() {
    stop_ = true;
    thread_.join();
  }
  TotalBeside(const TotalBeside&) = delete;
  TotalBeside& operator=(const TotalBeside&) = delete;

private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

} // namespace

// Searches and hands every board to the writer thread; returns the exit status.
int WriteBoards(const PieceRow& row, std::ostream& err, SearchFunction search,
                const RunOptions& options, const Counting& counting, const StartPoint& start) {
  std::optional<Progress> progress;
  // A signal ends the process on the writer's thread, the search and the total still running;
  // they write nothing to err, so the last lines are the writer's.
  BlockWriter writer(SolutionFileName, BlockSize(), BlockWriter::DefaultRoom,
                     [&err, &progress, held = start.held](std::uint64_t written, int signal) {
                       if (progress) {
                         progress->Finish(false);
                       }
                       err << "placements: stopped by " << (signal == SIGINT ? "SIGINT" : "SIGTERM")
                           << "; " << HowToGoOn(held + written) << '\n'
                           << std::flush;
                     });
  std::optional<TotalBeside> total;
  if (options.progress) {
    progress.emplace(
        err, options.progressOnTerminal, "written", BlockSize(),
        [&writer, held = start.held] { return held + writer.Written(); }, options.progressFreshLine,
        start.held);
    total.emplace(row, counting, *progress);
  }
  const std::function<bool()> emit = [&writer] { return writer.PutBoard(); };
  if (start.from) {
    SearchRange(row, {start.from, std::nullopt}, emit);
  } else if (!start.complete) {
    search(row, emit, nullptr);
  }
  const int error = writer.Finish();
  total.reset();
  if (progress) {
    progress->Finish(error == 0);
  }
  return error != 0 ? FileFailure(err, "write", error, HowToGoOn(start.held + writer.Written()))
                    : 0;
}
