#include "main/program.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "board/chess_board.h"
#include "file/resume_file.h"
#include "file/solution_hold.h"
#include "main/check_run.h"
#include "main/cores.h"
#include "main/dialogue.h"
#include "main/sizing_run.h"
#include "main/writing_run.h"
#include "parts/cut_points.h"

namespace {

// Flushes out and says on err when it has failed, now or before (earlier: why it failed during
// the dialogue, 0 if it did not); returns the exit status.
int Flushed(std::ostream& out, std::ostream& err, const char* what, int earlier) {
  errno = 0;
  if (out.flush()) {
    return 0;
  }
  err << "placements: cannot write " << what << ": "
      << std::strerror(errno != 0     ? errno
                       : earlier != 0 ? earlier
                                      : EIO)
      << '\n';
  return 1;
}

// Holds the solution file for a writing run; nothing after one line on err saying why not.
std::optional<SolutionHold> Hold(std::ostream& err) {
  HoldRefusal refusal;
  std::optional<SolutionHold> hold = HoldSolutionFile(SolutionFileName, refusal);
  if (!hold) {
    if (refusal.message.empty()) {
      FileFailure(err, "create", refusal.error);
    } else {
      err << "placements: " << refusal.message << '\n';
    }
  }
  return hold;
}

} // namespace

int RunProgram(std::istream& in, std::ostream& out, std::ostream& err, WalkFunction search,
               const RunOptions& given, const Counting& counting) {
  // The threads, settled once for every part of the run: as asked, or the cores it may use.
  RunOptions options = given;
  options.threads = ThreadsToUse(given.threads);
  // A writing run holds the file from before the first prompt, so that a second run in the
  // same directory is turned away before it asks anything; the file's bytes stay as they are
  // until the dialogue is complete, so that a dialogue that never completes loses nothing.
  std::optional<SolutionHold> hold;
  if (!options.count && !options.check) {
    hold = Hold(err);
    if (!hold) {
      return 1;
    }
  }
  Case puzzle{};
  const DialogueEnd end = Dialogue(in, out, puzzle);
  // Where the output failed during the dialogue, errno still says why.
  const int earlier = out ? 0 : errno;
  if (end == DialogueEnd::InputEnded) {
    out.flush();
    err << "placements: the input ended before the dialogue was complete\n";
    return 1;
  }
  // A run that continues the file reads it once the replies say whose it is.
  if (hold && !options.resume) {
    if (const int error = hold->Empty()) {
      return FileFailure(err, "empty", error);
    }
  }
  if (end == DialogueEnd::NoSuchFigure) {
    // The answer is the dialogue's own last line, or the count line.
    if (options.check) {
      out.flush();
      const int status =
          CheckFile({options, counting, puzzle, search, {}, nullptr, std::nullopt}, out);
      return std::max(status, Flushed(out, err, "the check", earlier));
    }
    if (options.count) {
      CountBoards({options, counting, puzzle, search, {}, nullptr, std::nullopt}, out, err);
      return Flushed(out, err, "the count", earlier);
    }
    return Flushed(out, err, "the dialogue", earlier);
  }
  // A part's range and size come with the cut points, which a resumed part needs first.
  std::optional<PartPlan> plan;
  if (options.parts > 1) {
    plan = PlanParts(puzzle, options.parts, options.threads);
  }
  Run run{options, counting, puzzle, search, {}, plan ? &*plan : nullptr, std::nullopt};
  if (plan) {
    run.part = PartRange(*plan, options.part);
  }
  if (options.check) {
    out.flush();
    const int status = CheckFile(run, out);
    return std::max(status, Flushed(out, err, "the check", earlier));
  }
  if (options.resume) {
    // Sizing what is left reads the file as continuing it does, and cuts nothing.
    out.flush();
    const std::optional<StartPoint> point = ResumePoint(
        puzzle, err, search, !options.count, FirstBoardFor, run.part.value_or(BoardRange{}),
        ExactTotal(puzzle, options, counting, run.plan));
    if (!point) {
      return 1;
    }
    run.start = *point;
  }
  if (options.count) {
    CountBoards(run, out, err);
    return Flushed(out, err, "the count", earlier);
  }
  const int status = WriteBoards(run, err);
  out.flush();
  return status;
}
