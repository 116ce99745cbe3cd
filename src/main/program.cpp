#include "main/program.h"

#include <atomic>
#include <cstring>
#include <optional>

#include "board/block_writer.h"
#include "board/board.h"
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
    progress.emplace(err, options.progressOnTerminal, "written", BlockSize(),
                     [&writer] { return writer.Written(); });
  }
  search(
      row, [&writer] { return writer.PutBoard(); }, nullptr);
  const int error = writer.Finish();
  if (progress) {
    progress->Finish();
  }
  return error != 0 ? FileFailure(err, "write", error) : 0;
}

// Searches without writing; the line on out gives what the file would hold.
void CountBoards(const PieceRow* row, std::ostream& out, std::ostream& err, SearchFunction search,
                 const RunOptions& options) {
  std::atomic<std::uint64_t> boards{0};
  if (row != nullptr) {
    std::optional<Progress> progress;
    if (options.progress) {
      progress.emplace(err, options.progressOnTerminal, "counted", BlockSize(),
                       [&boards] { return boards.load(std::memory_order_relaxed); });
    }
    search(
        *row,
        [&boards] {
          boards.store(boards.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
          return true;
        },
        nullptr);
    if (progress) {
      progress->Finish();
    }
  }
  const std::uint64_t total = boards.load(std::memory_order_relaxed);
  out << '\n' << total << " boards, " << total * BlockSize() << " bytes\n";
}

} // namespace

int RunProgram(std::istream& in, std::ostream& out, std::ostream& err, SearchFunction search,
               const RunOptions& options) {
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
      CountBoards(nullptr, out, err, search, options);
    }
    return 0;
  case DialogueEnd::Search:
    break;
  }
  if (options.count) {
    CountBoards(FindPiece(figure), out, err, search, options);
    return 0;
  }
  const int status = WriteBoards(*FindPiece(figure), err, search, options);
  out.flush();
  return status;
}
