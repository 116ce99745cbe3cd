#include "main/writing_run.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <optional>
#include <utility>

#include "board/board.h"
#include "estimate/sizing.h"
#include "file/block_writer.h"
#include "main/beside.h"
#include "main/first_board.h"
#include "main/ordered_search.h"
#include "main/progress.h"
#include "parts/cut_points.h"
#include "search/range.h"

int FileFailure(std::ostream& err, const char* doing, int error, const std::string& after) {
  err << "placements: cannot " << doing << ' ' << SolutionFileName << ": " << std::strerror(error)
      << (after.empty() ? "" : "; ") << after << '\n';
  return 1;
}

namespace {

const char* SignalName(int signal) {
  switch (signal) {
  case SIGINT:
    return "SIGINT";
  case SIGHUP:
    return "SIGHUP";
  default:
    return "SIGTERM";
  }
}

// A part's size as the status's total: exact, or its estimate.
void SetPartTotal(Progress& progress, const PartPlan& plan, int part) {
  const Sizing size = SizePart(plan, part);
  if (size.form == SizingForm::Exact) {
    progress.SetTotal({ProgressTotal::Form::Exact, ToLongDouble(size.boards)});
  } else if (size.estimate > 0) {
    progress.SetTotal({ProgressTotal::Form::Estimated, size.estimate});
  }
}

// How far the search has got: the single search's watch, or the steps of the threads that
// search side by side.
FirstBoardSearch HowFar(std::optional<FirstBoardWatch>& firstBoard,
                        const std::vector<SearchWatch>& watches) {
  if (firstBoard) {
    return firstBoard->Now();
  }
  FirstBoardSearch search;
  for (const SearchWatch& watch : watches) {
    search.steps +=
        watch.earlier.load(std::memory_order_relaxed) + watch.steps.load(std::memory_order_relaxed);
  }
  return search;
}

// Works out the run's total beside the search and hands it to progress: exactly where a method
// applies, else an estimate; never by a walk, which would be the run itself. Stopped when the
// run ends first.
void TotalFor(const Case& puzzle, const Counting& counting, int threads, Progress& progress,
              const std::atomic<bool>& stop) {
  std::optional<mpz_class> exact;
  if (counting.exact != nullptr) {
    exact = counting.exact(puzzle, &stop, threads);
  }
  if (exact) {
    progress.SetTotal({ProgressTotal::Form::Exact, ToLongDouble(*exact)});
  } else if (counting.estimate != nullptr && !stop) {
    const Estimate estimate = counting.estimate(puzzle, &stop, threads);
    if (!stop && estimate.interval) {
      progress.SetTotal({ProgressTotal::Form::Estimated, estimate.boards});
    }
  }
}

} // namespace

// Searches and hands every board to the writer thread; returns the exit status.
int WriteBoards(const Run& run, std::ostream& err) {
  const Case& puzzle = run.puzzle;
  const WalkFunction search = run.search;
  const RunOptions& options = run.options;
  const Counting& counting = run.counting;
  const StartPoint& start = run.start;
  const PartPlan* const plan = run.plan;
  const int threads = options.threads;
  const bool sideBySide = SearchesSideBySide(puzzle, search, threads);
  // Each searching thread's steps, or the single search's watch: the status shows how far the
  // search has got while no board is found yet. Made first, so that they outlast the status,
  // which asks them up to the last line.
  std::vector<SearchWatch> watches(sideBySide ? static_cast<std::size_t>(threads) : 0);
  std::optional<FirstBoardWatch> firstBoard;
  std::optional<Progress> progress;
  // Set once progress is made: a signal can come at any time from the writer's thread.
  std::atomic<Progress*> shown{nullptr};
  // A signal ends the process on the writer's thread, the search and the total still running;
  // they write nothing to err, so the last lines are the writer's.
  BlockWriter writer(
      SolutionFileName, BlockSizeOf(puzzle.side), BlockWriter::DefaultRoom,
      [&err, &shown, &options, held = start.held](std::uint64_t written, int signal) {
        if (Progress* const status = shown.load(std::memory_order_acquire)) {
          status->Finish(false);
        }
        err << "placements: stopped by " << SignalName(signal) << "; "
            << HowToGoOn(held + written, options) << '\n'
            << std::flush;
      });
  std::optional<Beside> total;
  if (options.progress && !sideBySide) {
    firstBoard.emplace(puzzle, [&writer] { return writer.Written() > 0; });
  }
  if (options.progress) {
    progress.emplace(
        err, options.progressOnTerminal, "written", BlockSizeOf(puzzle.side),
        [&writer, held = start.held] { return held + writer.Written(); }, options.progressFreshLine,
        start.held, [&firstBoard, &watches] { return HowFar(firstBoard, watches); });
    shown.store(&*progress, std::memory_order_release);
    if (plan != nullptr) {
      SetPartTotal(*progress, *plan, options.part);
    } else {
      // Beside the search, which has the threads, the total takes few.
      total.emplace([puzzle, &counting, &progress,
                     few = std::min(threads, CountThreads)](const std::atomic<bool>& stop) {
        TotalFor(puzzle, counting, few, *progress, stop);
      });
    }
  }
  const BoardVisitor put = [&writer](const Board& board) { return writer.PutBoard(board); };
  SearchLimits limits;
  if (firstBoard) {
    limits.watch = &firstBoard->Watch();
  }
  const std::optional<BoardRange>& part = run.part;
  const bool whole =
      sideBySide && !start.complete
          ? OrderedSearch(puzzle, RestOf(start, part ? &*part : nullptr), watches, writer)
          : WalkRest(puzzle, search, start, part ? &*part : nullptr, limits, put);
  const int error = writer.Finish();
  total.reset();
  if (progress) {
    progress->Finish(whole && error == 0);
  }
  return error != 0
             ? FileFailure(err, "write", error, HowToGoOn(start.held + writer.Written(), options))
             : 0;
}
