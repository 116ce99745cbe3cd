#include "main/program.h"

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
#include "main/dialogue.h"
#include "main/progress.h"

namespace {

int FileFailure(std::ostream& err, const char* doing, int error) {
  err << "placements: cannot " << doing << ' ' << SolutionFileName << ": " << std::strerror(error)
      << '\n';
  return 1;
}

// Searches and hands every board to the writer thread; returns the exit status.
int WriteBoards(const PieceRow& row, std::ostream& err, SearchFunction search,
                const RunOptions& options) {
  BlockWriter writer(SolutionFileName, BlockSize());
  std::optional<Progress> progress;
  if (options.progress) {
    progress.emplace(
        err, options.progressOnTerminal, "written", BlockSize(),
        [&writer] { return writer.Written(); }, options.progressFreshLine);
  }
  search(
      row, [&writer] { return writer.PutBoard(); }, nullptr);
  const int error = writer.Finish();
  if (progress) {
    progress->Finish();
  }
  return error != 0 ? FileFailure(err, "write", error) : 0;
}

// Walks the boards and counts them, for as long as counting.walkFor allows; the count, and
// whether the walk went to its end.
std::pair<std::uint64_t, bool> WalkCount(const PieceRow& row, std::ostream& err,
                                         SearchFunction search, const RunOptions& options,
                                         std::chrono::milliseconds walkFor) {
  std::atomic<std::uint64_t> boards{0};
  std::optional<Progress> progress;
  if (options.progress) {
    progress.emplace(
        err, options.progressOnTerminal, "counted", BlockSize(),
        [&boards] { return boards.load(std::memory_order_relaxed); }, options.progressFreshLine);
  }
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  bool finished = false;
  std::thread walker([&] {
    const bool whole = search(
        row,
        [&boards] {
          boards.store(boards.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
          return true;
        },
        nullptr);
    const std::lock_guard<std::mutex> lock(mutex);
    finished = whole;
    done = true;
    ended.notify_one();
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    if (!ended.wait_for(lock, walkFor, [&done] { return done; })) {
      SearchStop = true;
    }
  }
  walker.join();
  SearchStop = false;
  if (progress) {
    progress->Finish();
  }
  return {boards.load(std::memory_order_relaxed), finished};
}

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
      const auto [walked, whole] = WalkCount(*row, err, search, options, counting.walkFor);
      sizing.boards = static_cast<unsigned long>(walked);
      if (!whole) {
        sizing.form = SizingForm::AtLeast;
        if (counting.estimate != nullptr) {
          const Estimate estimate = counting.estimate(*row, M, N);
          if (estimate.atLeast > sizing.boards) {
            sizing.boards = estimate.atLeast;
          }
          // An interval below boards already counted is no interval.
          if (estimate.interval && sizing.boards.get_d() <= estimate.high) {
            sizing.form = SizingForm::Estimate;
            sizing.estimate = estimate.boards;
            sizing.low = estimate.low;
            sizing.high = estimate.high;
          }
        }
      }
    }
  }
  out << '\n' << SizingLine(sizing, BlockSize()) << '\n';
}

} // namespace

int RunProgram(std::istream& in, std::ostream& out, std::ostream& err, SearchFunction search,
               const RunOptions& options, const Counting& counting) {
  if (!options.count) {
    if (const int error = ResetSolutionFile(SolutionFileName)) {
      return FileFailure(err, "create", error);
    }
  }
  int figure = 0;
  switch (Dialogue(in, out, figure)) {
  case DialogueEnd::InputEnded:
    out.flush();
    err << "placements: the input ended before the dialogue was complete\n";
    return 1;
  case DialogueEnd::NoSuchFigure:
    if (options.count) {
      CountBoards(nullptr, out, err, search, options, counting);
    }
    return 0;
  case DialogueEnd::Search:
    break;
  }
  if (options.count) {
    CountBoards(FindPiece(figure), out, err, search, options, counting);
    return 0;
  }
  const int status = WriteBoards(*FindPiece(figure), err, search, options);
  out.flush();
  return status;
}
