#include "main/writing_run.h"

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

int FileFailure(std::ostream& err, const char* doing, int error) {
  err << "placements: cannot " << doing << ' ' << SolutionFileName << ": " << std::strerror(error)
      << '\n';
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
                const RunOptions& options, const Counting& counting) {
  BlockWriter writer(SolutionFileName, BlockSize());
  std::optional<Progress> progress;
  std::optional<TotalBeside> total;
  if (options.progress) {
    progress.emplace(
        err, options.progressOnTerminal, "written", BlockSize(),
        [&writer] { return writer.Written(); }, options.progressFreshLine);
    total.emplace(row, counting, *progress);
  }
  search(
      row, [&writer] { return writer.PutBoard(); }, nullptr);
  const int error = writer.Finish();
  total.reset();
  if (progress) {
    progress->Finish();
  }
  return error != 0 ? FileFailure(err, "write", error) : 0;
}
