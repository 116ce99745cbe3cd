#include "main/program.h"

#include "board/board.h"
#include "board/resume_file.h"
#include "main/dialogue.h"
#include "main/sizing_run.h"
#include "main/writing_run.h"

int RunProgram(std::istream& in, std::ostream& out, std::ostream& err, SearchFunction search,
               const RunOptions& options, const Counting& counting) {
  if (!options.count) {
    // A run that continues the file reads it once the replies say whose it is.
    if (const int error = options.resume ? KeepSolutionFile(SolutionFileName)
                                         : ResetSolutionFile(SolutionFileName)) {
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
  const PieceRow& row = *FindPiece(figure);
  StartPoint start;
  if (options.resume) {
    out.flush();
    const std::optional<StartPoint> point = ResumePoint(row, err, search, true);
    if (!point) {
      return 1;
    }
    start = *point;
  }
  const int status = WriteBoards(row, err, search, options, counting, start);
  out.flush();
  return status;
}
