/*
 * Turns the argument vector into either a filled RunOptions or an exit status that ends the
 * program before any question is asked. A lone --help or --version is answered at once; everything
 * else goes through one pass from left to right, in which helpers cut out an option's value and
 * check its number. The first argument that fails ends the pass with one line on err and status 2,
 * so later ones are not looked at. Options that exclude each other are compared only after the
 * pass, which keeps their order on the command line from mattering.
 */
#include "main/options.h"

#include <string>
#include <string_view>

#include "build_id.h"
#include "main/dialogue.h"
#include "parts/cut_points.h"

namespace {

// The side limit is streamed from LargestSize and follows that constant, while the limit of N
// under --part is spelled out in the text. The error line for a bad part prints MostParts instead,
// so a change to MostParts has to be made in this text by hand.
void Usage(std::ostream& out) {
  out << "Usage: placements [--help | --version]\n"
         "       placements [--count] [--progress] [--resume] [--part K/N] [--threads N]\n"
         "       placements --check [--part K/N]\n"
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
         "another to the file MyFile in the working directory, which is emptied once the\n"
         "dialogue is complete (unless --resume continues it): a dialogue cut short leaves\n"
         "MyFile as it was. While a run writes MyFile, another run that would write it in\n"
         "the same directory is refused before its first question.\n"
         "\n"
         "The replies can come from a file or a pipe; eight rooks on 8 x 8:\n"
         "  printf '3\\n8\\n1\\n' | placements\n"
         "\n"
         "  --count     ask the same questions, then write nothing: size the run within\n"
         "              about two seconds and print what MyFile would hold, in one of\n"
         "              three forms; MyFile is left as it is:\n"
         "                \"<boards> boards, <bytes> bytes\": exact, counted without walking\n"
         "                the boards where a method reaches (rooks, elephants; kings to\n"
         "                16 x 16, horses to 8 x 8, queens at the maximum to 16 x 16), or\n"
         "                walked when the walk ends within 0.2 s;\n"
         "                \"about <boards> boards, about <bytes> bytes (95% between <low>\n"
         "                and <high> boards)\": estimated by seeded random walks, the\n"
         "                interval printed only where the walks' diagnostics back it;\n"
         "                queens on 24 x 24 (printf '1 24 1'): about 2.28e14 boards,\n"
         "                about 2.68e17 bytes (95% between 2.23e14 and 2.33e14 boards)\n"
         "                \"at least <boards> boards, at least <bytes> bytes\": a proven\n"
         "                lower bound, where they do not\n"
         "  --progress  while the search runs, show on standard error the boards written\n"
         "              (or counted), their bytes, the seconds and the boards a second,\n"
         "              and, once the run's total is known, the share written and the\n"
         "              time left (or the estimated total); a last line gives the totals.\n"
         "              Until the first board is found it says so, with the search's\n"
         "              steps and their pace\n"
         "  --resume    continue MyFile instead of emptying it: after the same replies, the\n"
         "              run appends the boards after the last one the file holds, so that\n"
         "              a run cut short (Ctrl-C, a full disk) ends with the file a whole run\n"
         "              writes; a torn last block is cut off first. Refused, with MyFile\n"
         "              left as it is, when the file is not this run's: a block that is not\n"
         "              a board of this side, or holds another number of pieces, or pieces\n"
         "              that attack each other, a first block that is not the run's first\n"
         "              board, a last block that does not come after the first, sampled\n"
         "              blocks between that are not boards of the run in order, more\n"
         "              boards than the run's exact count, or (rooks, elephants at the\n"
         "              maximum, kings to 16 x 16, horses to 8 x 8) another number of\n"
         "              boards than the first and last blocks enclose. Only the file's\n"
         "              length, its first and last blocks and 62 blocks spread between\n"
         "              them are read. With --count, sizes what is left to write\n"
         "  --part K/N  cut the run into N parts of about equal boards (N at most\n"
         "              1000000) and write (or size) part K alone; parts 1 to N, each\n"
         "              run with the same replies and the same version, concatenated in\n"
         "              order, are the whole run's MyFile byte for byte\n"
         "  --check     ask the same questions, then say in one line whether MyFile is\n"
         "              exactly the whole run (with --part K/N, part K): exit 0 when it\n"
         "              is, 1 when it stops short (with the command that continues it),\n"
         "              ends in a torn block, is empty or is not this run's (as --resume\n"
         "              refuses it). Reads MyFile as --resume does, then walks on from its\n"
         "              last board to the end; MyFile is never changed\n"
         "  --threads N search on N threads side by side (default: as many as the cores\n"
         "              the process may run on), the file the same bytes whatever N; it\n"
         "              helps where the search, not the writing, sets the pace: queens and\n"
         "              rooks on large boards at or near the maximum, whole runs, parts and\n"
         "              resumed runs alike. --count's estimates and exact counts, --check's\n"
         "              walk and the parts' plan share the N threads too, with the same line\n"
         "              whatever N.\n"
         "              1: one search thread beside the writer\n"
         "  --help      show this text and exit\n"
         "  --version   show the version and exit\n"
         "\n"
         "See placements(1) for the file's format, the exit statuses and the running time.\n";
}

// Shows an argument on one line: control characters become '?'.
std::string OneLine(std::string_view argument) {
  // Works on a copy, since the view points into the caller's argument, which stays as it was.
  std::string shown(argument);
  for (char& character : shown) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, compare
    // below the space, and turn each UTF-8 letter into question marks. DEL (0x7f) lies above the
    // space and so needs its own test. A newline inside an argument becomes '?', which keeps the
    // error to one line.
    if (static_cast<unsigned char>(character) < ' ' || character == '\x7f') {
      character = '?';
    }
  }
  return shown;
}

// Reads a whole number from 1 to most, digits alone.
bool ReadCount(std::string_view text, int& value, int most = MostParts) {
  // Capping the length at that of most keeps the sum below from overflowing: with most 1024, four
  // digits reach 9999 at the highest. Leading zeros count towards the length, so "0008" is read as
  // 8 but "00008" is refused.
  if (text.empty() || text.size() > std::to_string(most).size()) {
    return false;
  }
  // The fields passed in carry defaults, and part starts at 1: without this reset "8" would be
  // read as 18. The target is overwritten even when the text is refused further on, so it means
  // something only after true.
  value = 0;
  for (const char digit : text) {
    // Signs and spaces end here, and so does a second slash: in "1/2/3" the text after the first
    // slash is "2/3".
    if (digit < '0' || digit > '9') {
      return false;
    }
    // NOLINTNEXTLINE(readability-magic-numbers)
    value = value * 10 + (digit - '0');
  }
  // Catches what the length test lets through, such as "0", or "1025" against 1024.
  return value >= 1 && value <= most;
}

// The most threads --threads takes.
constexpr int MostThreads = 1024;

// The value of an option given as "--name value" (the next argument, index moved past it) or as
// "--name=value".
std::string_view OptionValue(std::string_view argument, std::string_view name, int argc,
                             const char* const* argv, int& index) {
  // Moving index also moves the caller's loop, so the value is not read again as an option. The
  // next argument is taken whatever it looks like: "--threads --count" yields "--count", which
  // ReadCount refuses. With no argument left the empty view is refused in the same way.
  if (argument == name) {
    return index + 1 < argc ? std::string_view(argv[++index]) : std::string_view();
  }
  // Skips the name and the equals sign. The caller must have matched "name=" first, or substr
  // could start past the end and throw; "--threads=" alone gives an empty value.
  return argument.substr(name.size() + 1);
}

// Reads "K/N" with 1 <= K <= N <= MostParts.
bool ReadPart(std::string_view text, RunOptions& options) {
  const std::size_t slash = text.find('/');
  // The comparison stands last because it needs both numbers read: "2/2" passes, "3/2" fails only
  // there. On false, part and parts may already be changed.
  return slash != std::string_view::npos && ReadCount(text.substr(0, slash), options.part) &&
         ReadCount(text.substr(slash + 1), options.parts) && options.part <= options.parts;
}

} // namespace

// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::optional<int> AnswerArguments(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err, RunOptions& options) {
  // Clears the terminal fields as well, so a caller has to set those after this call, as main
  // does.
  options = RunOptions{};
  // With argc 1, argv[1] is a null pointer, from which no string_view may be built.
  if (argc < 2) {
    return std::nullopt;
  }
  const std::string_view first = argv[1];
  if (argc == 2 && first == "--help") {
    Usage(out);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    // The cuts name what decides where a run is cut into parts: parts of two builds that print
    // different lines may not join.
    out << "placements " << PLACEMENTS_VERSION << " (cuts " << PLACEMENTS_CUTS << ")\n";
    return 0;
  }
  // --help and --version stand alone; the others go together in any order.
  const bool alone = first == "--help" || first == "--version";
  // A lone --help or --version has returned by now, so when alone is set there is at least a
  // second argument, and starting at 2 blames that one: "--help --count" names --count.
  for (int i = alone ? 2 : 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Repeating a flag changes nothing; a repeated --threads or --part keeps the last value.
    if (!alone && argument == "--count") {
      options.count = true;
    } else if (!alone && argument == "--progress") {
      options.progress = true;
    } else if (!alone && argument == "--resume") {
      options.resume = true;
    } else if (!alone && argument == "--check") {
      options.check = true;
    } else if (!alone && (argument == "--threads" || argument.rfind("--threads=", 0) == 0)) {
      // The prefix has to include the equals sign, so "--threads8" does not get here and is
      // reported as unknown. The call may advance i.
      const std::string_view value = OptionValue(argument, "--threads", argc, argv, i);
      if (!ReadCount(value, options.threads, MostThreads)) {
        err << "placements: bad thread count '" << OneLine(value)
            << "'; --threads N wants 1 <= N <= " << MostThreads << '\n';
        return 2;
      }
    } else if (!alone && (argument == "--part" || argument.rfind("--part=", 0) == 0)) {
      const std::string_view value = OptionValue(argument, "--part", argc, argv, i);
      if (!ReadPart(value, options)) {
        err << "placements: bad part '" << OneLine(value)
            << "'; --part K/N wants 1 <= K <= N <= " << MostParts << '\n';
        return 2;
      }
    } else {
      // An argument the program knows but cannot take in this place is "unexpected": --help after
      // --count, or whatever follows a leading --help. A misspelt "--cuont" is "unknown".
      const bool known = argument == "--help" || argument == "--version" || alone;
      err << "placements: " << (known ? "unexpected" : "unknown") << " argument '"
          << OneLine(argument) << "'; see placements --help\n";
      return 2;
    }
  }
  // --check reads and writes nothing but its line: it goes with --part alone.
  if (options.check && (options.count || options.resume || options.progress)) {
    // Names one clash in a fixed order, not the order typed: "--progress --check --count" reports
    // --count. --threads is not tested, as the walk of --check shares the threads.
    const char* clash = options.count ? "--count" : options.resume ? "--resume" : "--progress";
    err << "placements: unexpected argument '" << clash << "'; see placements --help\n";
    return 2;
  }
  // At this point threads may still be 0, meaning that none were asked for.
  return std::nullopt;
}
