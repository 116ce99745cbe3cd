#include "main/options.h"

#include <string>
#include <string_view>

#include "main/dialogue.h"

namespace {

void Usage(std::ostream& out) {
  out << "Usage: placements [--help | --version]\n"
         "       placements [--count] [--progress]\n"
         "\n"
         "Solves chess-placement puzzles. Asks these questions and reads each reply from\n"
         "standard input as a whole number:\n"
         "  the piece: 1 queen, 2 king, 3 rook, 4 horse (knight), 5 elephant (bishop);\n"
         "  the board side M: an even number, at most "
      << LargestSize
      << " in magnitude;\n"
         "  2 for an amount of pieces of your own, any other number for the largest amount\n"
         "  the program allows for that piece;\n"
         "  with 2, that amount.\n"
         "Writes every M x M board on which exactly that many pieces stand and none attacks\n"
         "another to the file MyFile in the working directory, which is emptied first.\n"
         "\n"
         "The replies can come from a file or a pipe; eight rooks on 8 x 8:\n"
         "  printf '3\\n8\\n1\\n' | placements\n"
         "\n"
         "  --count     ask the same questions, then write nothing: count the boards and\n"
         "              print \"<boards> boards, <bytes> bytes\", what MyFile would hold;\n"
         "              MyFile is left as it is\n"
         "  --progress  while the search runs, show on standard error the boards written\n"
         "              (or counted), their bytes, the seconds and the boards a second;\n"
         "              a last line gives the totals\n"
         "  --help      show this text and exit\n"
         "  --version   show the version and exit\n"
         "\n"
         "See placements(1) for the file's format, the exit statuses and the running time.\n";
}

// Shows an argument on one line: control characters become '?'.
std::string OneLine(std::string_view argument) {
  std::string shown(argument);
  for (char& character : shown) {
    if (static_cast<unsigned char>(character) < ' ' || character == '\x7f') {
      character = '?';
    }
  }
  return shown;
}

} // namespace

std::optional<int> AnswerArguments(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err, RunOptions& options) {
  options = RunOptions{};
  if (argc < 2) {
    return std::nullopt;
  }
  const std::string_view first = argv[1];
  if (argc == 2 && first == "--help") {
    Usage(out);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    out << "placements " << PLACEMENTS_VERSION << '\n';
    return 0;
  }
  // --help and --version stand alone; --count and --progress go together in any order.
  const bool alone = first == "--help" || first == "--version";
  for (int i = alone ? 2 : 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!alone && argument == "--count") {
      options.count = true;
    } else if (!alone && argument == "--progress") {
      options.progress = true;
    } else {
      const bool known = argument == "--help" || argument == "--version" || alone;
      err << "placements: " << (known ? "unexpected" : "unknown") << " argument '"
          << OneLine(argument) << "'; see placements --help\n";
      return 2;
    }
  }
  return std::nullopt;
}
