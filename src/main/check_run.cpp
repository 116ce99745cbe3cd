#include "main/check_run.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

#include "board/board.h"
#include "format/figures.h"
#include "main/ordered_search.h"
#include "main/resume.h"

namespace {

// "the whole run" or "the whole of part 3 of 8".
std::string WhatItIs(const RunOptions& options) {
  return options.parts > 1 ? "the whole of part " + std::to_string(options.part) + " of " +
                                 std::to_string(options.parts)
                           : "the whole run";
}

// The answer, on a line of its own after the dialogue, as --count's.
int Verdict(std::ostream& out, const std::string& line, int status) {
  out << '\n' << line << '\n';
  return status;
}

} // namespace

int CheckFile(const Run& run, std::ostream& out) {
  const Case& puzzle = run.puzzle;
  const PieceRow* const kind = puzzle.kind;
  const WalkFunction search = run.search;
  const RunOptions& options = run.options;
  const Counting& counting = run.counting;
  const PartPlan* const plan = run.plan;
  const std::string whole = std::string(SolutionFileName) + " holds " + WhatItIs(options) + ": ";
  if (kind == nullptr) {
    // An unknown piece writes no board: the whole run is an empty regular file, or none.
    struct stat status {};
    const bool absent = ::stat(SolutionFileName, &status) != 0 && errno == ENOENT;
    const bool empty = absent || (S_ISREG(status.st_mode) && status.st_size == 0);
    return empty ? Verdict(out, whole + BoardsWord(0), 0)
                 : Verdict(out,
                           std::string(SolutionFileName) +
                               " is not this run's: an unknown piece writes no board",
                           1);
  }
  const std::optional<BoardRange>& range = run.part;
  std::string why;
  const std::optional<StartPoint> start =
      ResumePoint(puzzle, out, search, false, FirstBoardFor, range ? *range : BoardRange{},
                  ExactTotal(puzzle, options, counting, plan), &why);
  if (!start) {
    return Verdict(out,
                   std::string(SolutionFileName) + " is not " +
                       (options.parts > 1 ? "this part's" : "this run's") + ": " + why,
                   1);
  }
  const std::string part = PartOption(options);
  if (start->torn > 0) {
    return Verdict(out,
                   std::string(SolutionFileName) + " ends in a torn block of " +
                       Counted(std::to_string(start->torn), "byte") + " after " +
                       BoardsWord(start->held) + "; placements --resume" + part +
                       " with the same replies cuts it off and continues",
                   1);
  }
  bool more = false;
  if (start->complete) {
    // The file ends at the order's last board: nothing follows.
  } else if (SearchesSideBySide(puzzle, search, options.threads)) {
    // The row walk's kinds look for a board after the last on every thread, as they search.
    more = BoardInRange(puzzle, RestOf(*start, range ? &*range : nullptr), options.threads);
  } else {
    WalkRest(puzzle, search, *start, range ? &*range : nullptr, {},
             [&more](const Board& /*board*/) {
               more = true;
               return false;
             });
  }
  if (!more) {
    return Verdict(out, whole + BoardsWord(start->held), 0);
  }
  if (start->held == 0) {
    return Verdict(out,
                   std::string(SolutionFileName) + " is empty; placements" + part +
                       " with the same replies writes it",
                   1);
  }
  return Verdict(out,
                 std::string(SolutionFileName) + " stops short of " + WhatItIs(options) +
                     " after " + BoardsWord(start->held) + "; placements --resume" + part +
                     " with the same replies continues it",
                 1);
}
