// --count and --progress: the same dialogue and file as a plain run, with the boards counted
// instead of written, or with how far the run has got on standard error.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "board/chess_board.h"
#include "dialogue_texts.h"
#include "main/program.h"
#include "rules/rules.h"
#include "test_support.h"

namespace {

using namespace texts;

std::string CountLine(std::uint64_t boards, std::uint64_t bytes) {
  return "\n" + Counted(boards, "board") + ", " + Counted(bytes, "byte") + "\n";
}

struct Known {
  std::string replies;
  std::string out; // the dialogue's texts, then the count
};

void PrintTo(const Known& k, std::ostream* os) { *os << '"' << k.replies << '"'; }

class CountOption : public testing::TestWithParam<Known> {};

// Published counts, end to end, with the file left as it was, absent or not. Sources: queens,
// OEIS A000170 (92); kings, OEIS A018807 (281,571); seven rooks on 8 x 8, choose 7 of 8 rows
// and of 8 columns and match them, 8 * 8 * 7! (322,560); bishops at the maximum, 2^n (1,024);
// rooks at the maximum, n!.
TEST_P(CountOption, GivesTheKnownCountAndLeavesMyFileAlone) {
  const Known& k = GetParam();
  ScratchDir dir;
  const RunResult run = RunPlacements(dir.path(), k.replies, {"--count"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, k.out);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFile(dir.file("MyFile")), "<missing>");
  WriteFile(dir.file("MyFile"), "boards of an earlier run\n");
  EXPECT_EQ(RunPlacements(dir.path(), k.replies, {"--count"}).out, k.out);
  EXPECT_EQ(ReadFile(dir.file("MyFile")), "boards of an earlier run\n");
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CountOption,
    testing::Values(
        Known{"1 8 1", Full + CountLine(92, std::uint64_t{92} * 138)},
        Known{"2 8 1", Full + CountLine(281'571, std::uint64_t{281'571} * 138)},
        Known{"3 8 2 7", Full + Amount + CountLine(322'560, std::uint64_t{322'560} * 138)},
        Known{"5 10 1", Full + CountLine(1'024, std::uint64_t{1'024} * 212)},
        // Past 64 and 128 bits, block of 8,258 bytes: 64 rooks on 64 x 64, 64!; 126 elephants,
        // 2^64.
        Known{"3 64 1",
              Full + "\n126886932185884164103433389335161480802865516174545192198801894375214704"
                     "230400000000000000 boards, 104783228599103142716615292912976350847006343"
                     "2569394197177706043750523027534643200000000000000 bytes\n"},
        Known{"5 64 1", Full + "\n18446744073709551616 boards, 152333212560693477244928 bytes\n"},
        // Nothing to search: nothing counted; the dialogue's ends are as without.
        Known{"7 4 1", Full + NoFigure + CountLine(0, 0)},
        Known{"3 4 2 -1", Full + Amount + CountLine(0, 0)},
        // A side of 0 has one board, two line ends.
        Known{"3 0 2 0", Full + Amount + CountLine(1, 2)},
        Known{"3 3 4 1", Figure + Size + Odd + Choice + CountLine(24, std::uint64_t{24} * 38)}),
    [](const testing::TestParamInfo<Known>& info) {
      std::string name = "Replies";
      for (const char c : info.param.replies) {
        name += c == ' ' ? '_' : c == '-' ? 'm' : c;
      }
      return name;
    });

TEST(CountOption, InputEndingEarlyFailsAsWithout) {
  ScratchDir dir;
  const RunResult run = RunPlacements(dir.path(), "3 4", {"--count"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Full);
  EXPECT_EQ(run.err, InputEnded);
  EXPECT_EQ(ReadFile(dir.file("MyFile")), "<missing>");
}

// A stream that takes nothing, as a full disk.
class FullBuffer : public std::streambuf {
protected:
  int_type overflow(int_type /*c*/) override { return traits_type::eof(); }
  std::streamsize xsputn(const char* /*s*/, std::streamsize /*n*/) override { return 0; }
};

// Output that is the answer and cannot be written is said, with the status 1: the count line
// (after a figure or NOOOOO), and NOOOOO itself, the whole answer of a plain run; end to end the
// system's reason is given.
TEST(CountOption, OutputThatCannotBeWrittenIsSaid) {
  struct Setup {
    const char* replies;
    bool count;
    const char* what;
  };
  ScratchDir dir;
  const std::string home = std::filesystem::current_path();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  for (const Setup& c : {Setup{"3 4 1", true, "the count"}, Setup{"7 4 1", true, "the count"},
                         Setup{"7 4 1", false, "the dialogue"}}) {
    FullBuffer full;
    std::ostream out(&full);
    std::istringstream in(c.replies);
    std::ostringstream err;
    EXPECT_EQ(RunProgram(in, out, err, Walk, RunOptions{c.count, false, false}), 1) << c.replies;
    EXPECT_EQ(err.str().rfind(std::string("placements: cannot write ") + c.what + ": ", 0), 0U)
        << err.str();
  }
  ASSERT_EQ(::chdir(home.c_str()), 0);
  const std::string command = "cd '" + dir.path() +
                              "' && printf '3 4 1' | '" PLACEMENTS_EXE
                              "' --count >/dev/full 2>err; echo $? >status";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFile(dir.file("status")), "1\n");
  EXPECT_EQ(ReadFile(dir.file("err")),
            "placements: cannot write the count: No space left on device\n");
}

// The counted boards and bytes are the blocks and bytes a writing run leaves, for every kind,
// side up to 4 and target, both runs as a user makes them.
TEST(CountOption, IsWhatAWritingRunWritesOnSmallBoards) {
  for (int code = 1; code <= 5; ++code) {
    for (const int side : {-2, 0, 2, 4}) {
      const int max = static_cast<int>(FindPiece(code)->maximum(side));
      for (int target = std::min(-1, max); target <= max; ++target) {
        const std::string replies = std::to_string(code) + " " + std::to_string(side) + " 2 " +
                                    std::to_string(target) + "\n";
        ScratchDir dir;
        const RunResult counted = RunPlacements(dir.path(), replies, {"--count"});
        const RunResult written = RunPlacements(dir.path(), replies);
        ASSERT_EQ(written.status, 0) << replies;
        const std::string file = ReadFile(dir.file("MyFile"));
        M = side;
        const std::size_t blocks = file.size() / BlockSize();
        EXPECT_EQ(counted.out, written.out + CountLine(blocks, file.size())) << replies;
      }
    }
  }
}

// Sides 6 and 8, in the process: targets whose files stay small, at both ends of the range.
TEST(CountOption, IsWhatAWritingRunWritesOnLargerBoards) {
  struct Setup {
    int code, side, target;
  };
  const Setup cases[] = {
      {1, 6, 1},  {1, 6, 2}, {1, 6, 5}, {1, 6, 6},  {2, 6, 1}, {2, 6, 2}, {2, 6, 8},  {2, 6, 9},
      {3, 6, 1},  {3, 6, 2}, {3, 6, 5}, {3, 6, 6},  {4, 6, 1}, {4, 6, 2}, {4, 6, 17}, {4, 6, 18},
      {5, 6, 1},  {5, 6, 2}, {5, 6, 9}, {5, 6, 10}, {1, 8, 1}, {1, 8, 2}, {1, 8, 7},  {1, 8, 8},
      {2, 8, 1},  {2, 8, 2}, {3, 8, 1}, {3, 8, 2},  {3, 8, 8}, {4, 8, 1}, {4, 8, 2},  {4, 8, 31},
      {4, 8, 32}, {5, 8, 1}, {5, 8, 2}, {5, 8, 13}, {5, 8, 14}};
  ScratchDir dir;
  const std::string home = std::filesystem::current_path();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  for (const Setup& c : cases) {
    const std::string replies =
        std::to_string(c.code) + " " + std::to_string(c.side) + " 2 " + std::to_string(c.target);
    std::istringstream countIn(replies);
    std::istringstream writeIn(replies);
    std::ostringstream counted;
    std::ostringstream written;
    std::ostringstream err;
    ASSERT_EQ(RunProgram(countIn, counted, err, Walk, RunOptions{true, false, false}), 0);
    ASSERT_EQ(RunProgram(writeIn, written, err, Walk), 0);
    const std::string file = ReadFile("MyFile");
    EXPECT_EQ(counted.str(), written.str() + CountLine(file.size() / BlockSize(), file.size()))
        << replies;
    EXPECT_EQ(file.size() % BlockSize(), 0U);
    EXPECT_EQ(err.str(), "");
  }
  ASSERT_EQ(::chdir(home.c_str()), 0);
}

// A quick run shows nothing but the last line, and writes the same file as without the option.
TEST(ProgressOption, SameFileAndALastLineWithTheTotals) {
  ScratchDir plain;
  ScratchDir shown;
  const RunResult without = RunPlacements(plain.path(), "2 6 1");
  const RunResult with = RunPlacements(shown.path(), "2 6 1", {"--progress"});
  EXPECT_EQ(with.status, 0);
  EXPECT_EQ(with.out, without.out);
  EXPECT_EQ(ReadFile(shown.file("MyFile")), ReadFile(plain.file("MyFile")));
  EXPECT_EQ(without.err, "");
  const std::string start = "placements: 3600 boards written, 288 kB, ";
  EXPECT_EQ(with.err.compare(0, start.size(), start), 0) << with.err;
  EXPECT_EQ(with.err.find('\n'), with.err.size() - 1) << with.err;
  EXPECT_EQ(with.err.substr(with.err.size() - 7), ", done\n") << with.err;

  // Counted without a walk, nothing to show; a walk (queens below the maximum) shows its count.
  const RunResult exact = RunPlacements(shown.path(), "2 6 1", {"--progress", "--count"});
  EXPECT_EQ(exact.out, without.out + CountLine(3600, 288000));
  EXPECT_EQ(exact.err, "");
  const RunResult counted = RunPlacements(shown.path(), "1 8 2 6", {"--progress", "--count"});
  EXPECT_EQ(counted.out, Full + Amount + CountLine(22708, 3133704));
  EXPECT_EQ(counted.err.rfind("placements: 22708 boards counted, 3.13 MB, ", 0), 0U) << counted.err;
  EXPECT_EQ(counted.err.find('\n'), counted.err.size() - 1) << counted.err;
}

// A search that hands over three boards, then takes a while.
std::chrono::milliseconds slowFor{0};
bool SlowSearch(const Case& puzzle, const BoardRange& /*range*/, const SearchLimits& /*limits*/,
                const BoardVisitor& visit, std::uint64_t* /*visited*/) {
  const Board empty = EmptyBoard(puzzle.side);
  for (int i = 0; i < 3; ++i) {
    if (!visit(empty)) {
      return false;
    }
  }
  std::this_thread::sleep_for(slowFor);
  return true;
}

// Splits err at line ends, or at carriage returns on a terminal.
std::vector<std::string> Pieces(const std::string& err, char at) {
  std::vector<std::string> pieces;
  std::istringstream in(err);
  for (std::string piece; std::getline(in, piece, at);) {
    pieces.push_back(piece);
  }
  return pieces;
}

// Away from a terminal, a line every few seconds, then the totals.
TEST(ProgressOption, LinesEveryFewSecondsAwayFromATerminal) {
  ScratchDir dir;
  const std::string home = std::filesystem::current_path();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  slowFor = std::chrono::milliseconds(3500);
  std::istringstream in("3 2 1");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunProgram(in, out, err, SlowSearch, RunOptions{false, true, false}), 0);
  EXPECT_EQ(ReadFile("MyFile"), "0 0 \n0 0 \n\n\n0 0 \n0 0 \n\n\n0 0 \n0 0 \n\n\n");
  ASSERT_EQ(::chdir(home.c_str()), 0);
  const std::vector<std::string> lines = Pieces(err.str(), '\n');
  ASSERT_EQ(lines.size(), 2U) << err.str();
  EXPECT_EQ(lines[0].rfind("placements: 3 boards written, 36 B, 3.", 0), 0U) << lines[0];
  EXPECT_EQ(lines[1].rfind("placements: 3 boards written, 36 B, 3.", 0), 0U) << lines[1];
  EXPECT_EQ(lines[1].substr(lines[1].size() - 6), ", done");
  EXPECT_EQ(err.str().find('\r'), std::string::npos);
}

// On a terminal, after the first second, one line rewritten in place; the totals end it.
TEST(ProgressOption, OneLineRewrittenOnATerminal) {
  ScratchDir dir;
  const std::string home = std::filesystem::current_path();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  slowFor = std::chrono::milliseconds(1800);
  std::istringstream in("3 2 1");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunProgram(in, out, err, SlowSearch, RunOptions{false, true, true}), 0);
  ASSERT_EQ(::chdir(home.c_str()), 0);
  const std::string shown = err.str();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), '\r');
  EXPECT_EQ(shown.find('\n'), shown.size() - 1) << shown;
  const std::vector<std::string> states = Pieces(shown.substr(1), '\r');
  ASSERT_GE(states.size(), 2U) << shown;
  for (const std::string& state : states) {
    EXPECT_EQ(state.rfind("placements: 3 boards written, 36 B, ", 0), 0U) << state;
  }
  EXPECT_NE(states.back().find(", done"), std::string::npos);
}

// Reads what the program writes on the terminal until enough says so, or for at most 30
// seconds; then interrupts it, expects it to end by the interrupt, and closes the terminal.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::string ReadThenInterrupt(int terminal, pid_t pid,
                              const std::function<bool(const std::string&)>& enough) {
  std::string shown;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!enough(shown) && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{terminal, POLLIN, 0};
    if (::poll(&ready, 1, 100) > 0) {
      char buffer[256];
      const ssize_t got = ::read(terminal, buffer, sizeof buffer);
      if (got <= 0) {
        break;
      }
      shown.append(buffer, static_cast<std::size_t>(got));
    }
  }
  EXPECT_EQ(::kill(pid, SIGINT), 0);
  EXPECT_EQ(WaitFor(pid), 128 + SIGINT);
  ::close(terminal);
  return shown;
}

// The real program with its standard error on a pseudo-terminal: it tells the terminal apart
// and rewrites its line, which gives the share and the time left once the exact total (counted
// beside the run) is known; an interrupt still leaves whole blocks.
TEST(ProgressOption, TheProgramRewritesItsLineOnAPseudoTerminal) {
  ScratchDir dir;
  WriteFile(dir.file(".stdin"), "2 8 2 12\n");
  int terminal = -1;
  int other = -1;
  ASSERT_EQ(::openpty(&terminal, &other, nullptr, nullptr, nullptr), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int input = ::open(dir.file(".stdin").c_str(), O_RDONLY);
    const int output = ::open(dir.file(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 ||
        ::dup2(other, 2) < 0 || ::chdir(dir.path().c_str()) != 0) {
      ::_exit(127);
    }
    ::close(terminal);
    ::execl(PLACEMENTS_EXE, PLACEMENTS_EXE, "--progress", nullptr);
    ::_exit(127);
  }
  ::close(other);
  // Until two states have been shown, the last with the time left.
  const std::string shown = ReadThenInterrupt(terminal, pid, [](const std::string& read) {
    return std::count(read.begin(), read.end(), '\r') >= 2 &&
           read.find(" left") != std::string::npos;
  });
  ASSERT_GE(std::count(shown.begin(), shown.end(), '\r'), 2) << shown;
  EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;
  const std::vector<std::string> states = Pieces(shown.substr(1), '\r');
  for (const std::string& state : states) {
    EXPECT_EQ(state.rfind("placements: ", 0), 0U) << state;
    EXPECT_NE(state.find(" boards written, "), std::string::npos) << state;
  }
  // 12 kings on 8 x 8 are about 1.4e11 boards: a share below 1% and a long time left.
  ASSERT_FALSE(states.empty());
  const std::string& last = states.back();
  EXPECT_TRUE(last.find("%, ") != std::string::npos && last.find(" left") != std::string::npos)
      << last;
  ExpectWholeValidBlocks(ReadFile(dir.file("MyFile")), {2, 8, 12});
}

// Prompts and status on one terminal, the replies from a file: nothing echoed a line end after
// the last prompt, so the status starts on a line of its own instead of over the prompt.
TEST(ProgressOption, TheStatusStartsBelowThePromptWhenTheRepliesArePipedIn) {
  ScratchDir dir;
  WriteFile(dir.file(".stdin"), "2 8 2 12\n");
  int terminal = -1;
  int other = -1;
  ASSERT_EQ(::openpty(&terminal, &other, nullptr, nullptr, nullptr), 0);
  // Raw output, so that what is read is what the program wrote.
  termios modes{};
  ASSERT_EQ(::tcgetattr(other, &modes), 0);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ASSERT_EQ(::tcsetattr(other, TCSANOW, &modes), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int input = ::open(dir.file(".stdin").c_str(), O_RDONLY);
    if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(other, 1) < 0 || ::dup2(other, 2) < 0 ||
        ::chdir(dir.path().c_str()) != 0) {
      ::_exit(127);
    }
    ::close(terminal);
    ::execl(PLACEMENTS_EXE, PLACEMENTS_EXE, "--progress", nullptr);
    ::_exit(127);
  }
  ::close(other);
  // Until the first status has been shown.
  const std::string status = "placements: ";
  const std::string shown = ReadThenInterrupt(terminal, pid, [&status](const std::string& read) {
    return read.find(status) != std::string::npos;
  });
  const std::size_t first = shown.find(status);
  ASSERT_NE(first, std::string::npos) << shown;
  EXPECT_EQ(shown.substr(0, first), Full + Amount + "\n\r") << shown;
}

} // namespace
