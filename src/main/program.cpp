#include "main/program.h"

#include <cstring>

#include "board/board.h"
#include "main/dialogue.h"

namespace {

int FileFailure(std::ostream& err, const char* doing, int error) {
  err << "placements: cannot " << doing << ' ' << SolutionFileName << ": " << std::strerror(error)
      << '\n';
  return 1;
}

} // namespace

int RunProgram(std::istream& in, std::ostream& out, std::ostream& err, SearchFunction search) {
  if (const int error = ResetSolutionFile(SolutionFileName)) {
    return FileFailure(err, "create", error);
  }
  int figure = 0;
  switch (Dialogue(in, out, figure)) {
  case DialogueEnd::InputEnded:
    out.flush();
    err << "placements: the input ended before the dialogue was complete\n";
    return 1;
  case DialogueEnd::NoSuchFigure:
    return 0;
  case DialogueEnd::Search:
    break;
  }
  int error = 0;
  search(
      *FindPiece(figure),
      [&error] {
        error = print(SolutionFileName);
        return error == 0;
      },
      nullptr);
  if (error != 0) {
    out.flush();
    return FileFailure(err, "write", error);
  }
  return 0;
}
