// The user's MyFile around a run: kept by a dialogue that does not complete, held by one
// writing run at a time, never taken by a closed standard descriptor, refused when it is not a
// regular file; and what a run stopped early says.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "dialogue_texts.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace texts;

// Another run's boards, which a run that does not complete its dialogue must leave alone.
const std::string Earlier = "0 1 \n1 0 \n\n\n1 0 \n0 1 \n\n\n";

// Waits (5 s at most) until the program's standard output in dir has at least bytes bytes.
bool WaitForOutput(const std::string& dir, std::size_t bytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    if (fs::file_size(dir + "/.stdout", error) >= bytes && !error) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// The replies that answer the first prompts of a dialogue with an amount of one's own (four
// prompts: piece, size, choice, amount), and the text the program has written by then.
struct Prompt {
  const char* replies;
  std::string shown;
};

// Every prompt x the end of the input and three signals x the options that write: the file
// another run left stays byte for byte.
TEST(AbortedDialogue, LeavesMyFileAsItWas) {
  const std::vector<Prompt> prompts = {{"", Figure},
                                       {"3\n", Figure + Size},
                                       {"3\n4\n", Figure + Size + Choice},
                                       {"3\n4\n2\n", Figure + Size + Choice + Amount}};
  const std::vector<std::vector<std::string>> optionSets = {
      {}, {"--progress"}, {"--part", "2/3"}, {"--resume"}};
  for (const std::vector<std::string>& options : optionSets) {
    for (const Prompt& prompt : prompts) {
      for (const int signal : {0, SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(testing::Message()
                     << (options.empty() ? "no option" : options[0]) << ", replies '"
                     << prompt.replies << "', signal " << signal);
        ScratchDir dir;
        WriteFile(dir.file("MyFile"), Earlier);
        int input = -1;
        const int pid = StartPlacementsOnPipe(dir.path(), input, options);
        ASSERT_GT(pid, 0);
        const std::string replies = prompt.replies;
        ASSERT_EQ(::write(input, replies.data(), replies.size()),
                  static_cast<ssize_t>(replies.size()));
        if (signal != 0) {
          ASSERT_TRUE(WaitForOutput(dir.path(), prompt.shown.size()));
          ::kill(pid, signal);
        }
        ::close(input);
        const int status = WaitFor(pid);
        EXPECT_EQ(status, signal != 0 ? 128 + signal : 1);
        EXPECT_EQ(ReadFile(dir.file(".stdout")), prompt.shown);
        EXPECT_EQ(ReadFile(dir.file("MyFile")), Earlier);
      }
    }
  }
}

// A completed dialogue empties the file as before: for an unknown piece, and before a search.
TEST(CompletedDialogue, EmptiesMyFile) {
  ScratchDir dir;
  WriteFile(dir.file("MyFile"), Earlier + Earlier);
  EXPECT_EQ(RunPlacements(dir.path(), "9 4 1").status, 0);
  EXPECT_EQ(ReadFile(dir.file("MyFile")), "");
  WriteFile(dir.file("MyFile"), Earlier + Earlier);
  EXPECT_EQ(RunPlacements(dir.path(), "3 2 1").status, 0);
  EXPECT_EQ(ReadFile(dir.file("MyFile")), Earlier);
}

// Where there was no MyFile an aborted dialogue leaves an empty one, as before.
TEST(AbortedDialogue, CreatesAnAbsentMyFileEmpty) {
  ScratchDir dir;
  EXPECT_EQ(RunPlacements(dir.path(), "3 4").status, 1);
  EXPECT_EQ(ReadFile(dir.file("MyFile")), "");
}

// A writing run holds MyFile from its first prompt: a second writing run in the directory is
// refused before its first prompt, whatever its options, and changes nothing; --count answers.
TEST(OneWritingRun, TheSecondIsRefusedAndTheFirstGoesOn) {
  ScratchDir dir;
  WriteFile(dir.file("MyFile"), Earlier);
  int input = -1;
  const int first = StartPlacementsOnPipe(dir.path(), input);
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitForOutput(dir.path(), Figure.size()));
  ScratchDir other;
  for (const std::vector<std::string>& options :
       std::vector<std::vector<std::string>>{{}, {"--resume"}, {"--part", "1/2"}, {"--progress"}}) {
    // The second run works in the same directory, its output kept beside it.
    std::vector<std::string> arguments = options;
    const RunResult second = RunPlacements(dir.path(), "3 4 1", arguments);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, "placements: MyFile is being written by another run (process " +
                              std::to_string(first) +
                              "); wait for it to end, or run in another directory\n");
    EXPECT_EQ(ReadFile(dir.file("MyFile")), Earlier);
  }
  // The refused runs wrote their output over the first run's, which is read no more.
  const RunResult counted = RunPlacements(dir.path(), "3 4 1", {"--count"});
  EXPECT_EQ(counted.status, 0);
  EXPECT_EQ(counted.out, Full + "\n24 boards, 912 bytes\n");
  const std::string rest = "3\n2\n1\n";
  ASSERT_EQ(::write(input, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  ::close(input);
  EXPECT_EQ(WaitFor(first), 0);
  EXPECT_EQ(ReadFile(dir.file("MyFile")), Earlier);
}

// The lock goes with its holder, SIGKILL included, and leaves nothing in the directory.
TEST(OneWritingRun, AKilledHolderLeavesNothingBehind) {
  ScratchDir dir;
  int input = -1;
  const int holder = StartPlacementsOnPipe(dir.path(), input);
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(WaitForOutput(dir.path(), Figure.size()));
  ::kill(holder, SIGKILL);
  EXPECT_EQ(WaitFor(holder), 128 + SIGKILL);
  ::close(input);
  const RunResult next = RunPlacements(dir.path(), "3 2 1");
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(ReadFile(dir.file("MyFile")), Earlier);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".stderr", ".stdin", ".stdout", "MyFile"}));
}

// Runs the program in dir with descriptor closed, replies from a file, output to dir's files
// (the closed one excepted); returns the exit status.
int RunWithClosed(const std::string& dir, int closed, const std::string& replies,
                  const std::vector<std::string>& arguments = {}, int stopAfterMs = 0) {
  WriteFile(dir + "/.stdin", replies);
  std::vector<char*> argv{const_cast<char*>(PLACEMENTS_EXE)};
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0 || !std::freopen(".stdin", "r", stdin) ||
        !std::freopen(".stdout", "w", stdout) || !std::freopen(".stderr", "w", stderr)) {
      ::_exit(127);
    }
    ::close(closed);
    ::execv(PLACEMENTS_EXE, argv.data());
    ::_exit(127);
  }
  if (stopAfterMs > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
    ::kill(pid, SIGINT);
  }
  return WaitFor(pid);
}

// A closed standard descriptor never becomes MyFile's: nothing but the run's blocks lands in it.
TEST(ClosedDescriptors, NeverTakeMyFile) {
  {
    // The dialogue's last line cannot be written, and says so elsewhere.
    ScratchDir dir;
    WriteFile(dir.file("MyFile"), Earlier);
    EXPECT_EQ(RunWithClosed(dir.path(), STDOUT_FILENO, "9 4 1"), 1);
    EXPECT_EQ(ReadFile(dir.file("MyFile")), "");
    EXPECT_EQ(ReadFile(dir.file(".stderr")),
              "placements: cannot write the dialogue: Bad file descriptor\n");
  }
  {
    // A search with no standard output: MyFile holds the run's blocks and nothing else.
    ScratchDir dir;
    EXPECT_EQ(RunWithClosed(dir.path(), STDOUT_FILENO, "3 2 1"), 0);
    EXPECT_EQ(ReadFile(dir.file("MyFile")), Earlier);
  }
  {
    ScratchDir dir;
    WriteFile(dir.file("MyFile"), Earlier);
    EXPECT_EQ(RunWithClosed(dir.path(), STDIN_FILENO, "3 2 1"), 1);
    EXPECT_EQ(ReadFile(dir.file("MyFile")), Earlier);
    EXPECT_EQ(ReadFile(dir.file(".stderr")),
              "placements: the input ended before the dialogue was complete\n");
  }
  {
    // A status line comes within two seconds while queens 36 x 36 look for their first board.
    ScratchDir dir;
    EXPECT_EQ(RunWithClosed(dir.path(), STDERR_FILENO, "1 36 1", {"--progress"}, 2500),
              128 + SIGINT);
    EXPECT_EQ(ReadFile(dir.file("MyFile")), "");
  }
}

// A MyFile that is not a regular file is refused at once, never waited on; read as well as
// written.
TEST(NotARegularFile, IsRefusedAtOnce) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.file("MyFile").c_str(), 0644), 0);
  const RunResult run = RunPlacements(dir.path(), "3 4 1");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "placements: MyFile is a FIFO, not a regular file; nothing was read or written\n");
  const RunResult counted = RunPlacements(dir.path(), "3 4 1", {"--count", "--resume"});
  EXPECT_EQ(counted.status, 1);
  EXPECT_EQ(counted.err, "placements: cannot resume MyFile: it is not a regular file\n");
  ScratchDir device;
  ASSERT_EQ(::symlink("/dev/full", device.file("MyFile").c_str()), 0);
  const RunResult full = RunPlacements(device.path(), "3 2 1");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err,
            "placements: MyFile is a device, not a regular file; nothing was read or written\n");
  // A link to a regular file is followed.
  ScratchDir linked;
  WriteFile(linked.file("target"), Earlier + Earlier);
  ASSERT_EQ(::symlink("target", linked.file("MyFile").c_str()), 0);
  EXPECT_EQ(RunPlacements(linked.path(), "3 2 1").status, 0);
  EXPECT_EQ(ReadFile(linked.file("target")), Earlier);
}

// Each early end names the command that goes on from there, the part included; with no board
// written it says that running again starts over.
TEST(EarlyEnd, NamesTheWholeCommand) {
  {
    ScratchDir dir;
    ASSERT_EQ(StopOnceWritten(dir.path(), "3 64 1", SIGHUP, {"--part", "3/8"}), 128 + SIGHUP);
    const std::size_t block = 64 * 129 + 2;
    const std::string file = ReadFile(dir.file("MyFile"));
    EXPECT_EQ(file.size() % block, 0U);
    EXPECT_EQ(ReadFile(dir.file(".stderr")),
              "placements: stopped by SIGHUP; MyFile holds " +
                  Counted(file.size() / block, "board") +
                  "; placements --resume --part 3/8 with the same replies continues it\n");
  }
  {
    // Less room than one block of 64 x 64.
    ScratchDir dir;
    EXPECT_EQ(WaitFor(StartPlacements(dir.path(), "3 64 1", 4096, {"--part", "2/4"})), 1);
    EXPECT_EQ(ReadFile(dir.file("MyFile")), "");
    EXPECT_EQ(ReadFile(dir.file(".stderr")),
              "placements: cannot write MyFile: File too large; MyFile holds no board: nothing "
              "was written, and placements --part 2/4 with the same replies starts over\n");
  }
}

// While a search has found no board, --progress says that it looks for the first one, with its
// steps; stopped then, the run says that running again starts over.
TEST(EarlyEnd, SaysWhileTheFirstBoardIsFar) {
  ScratchDir dir;
  // Queens 36 x 36 at the maximum: no board for far longer than the run is given. One search
  // thread, whose branch in hand is estimated; with several, their steps are summed.
  const int pid = StartPlacements(dir.path(), "1 36 1\n", 0, {"--progress", "--threads", "1"});
  ScratchDir many;
  const int manyPid = StartPlacements(many.path(), "1 36 1\n", 0, {"--progress", "--threads", "3"});
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  ::kill(pid, SIGINT);
  ::kill(manyPid, SIGINT);
  EXPECT_EQ(WaitFor(pid), 128 + SIGINT);
  EXPECT_EQ(WaitFor(manyPid), 128 + SIGINT);
  const std::string manyErr = ReadFile(many.file(".stderr"));
  EXPECT_EQ(manyErr.rfind("placements: looking for the first board, none written yet: ", 0), 0U)
      << manyErr;
  // The last status line, as the run stopped, sums the threads' steps so far.
  const std::size_t stop = manyErr.rfind("\nplacements: stopped by SIGINT");
  ASSERT_NE(stop, std::string::npos) << manyErr;
  const std::string lastLine = manyErr.substr(manyErr.rfind('\n', stop - 1) + 1);
  EXPECT_EQ(lastLine.rfind("placements: looking for the first board, none written yet: ", 0), 0U)
      << manyErr;
  EXPECT_EQ(lastLine.find(" 0 steps in "), std::string::npos) << manyErr;
  const std::string err = ReadFile(dir.file(".stderr"));
  const std::string looking = "placements: looking for the first board, none written yet: ";
  // The line every three seconds, the last line and the stop.
  ASSERT_EQ(err.rfind(looking, 0), 0U) << err;
  const std::size_t last = err.find('\n') + 1;
  EXPECT_EQ(err.find(looking, last), last) << err;
  EXPECT_NE(err.find(" steps in "), std::string::npos) << err;
  // The row walk's branch in hand, estimated beside the walk.
  EXPECT_NE(err.find(" steps/s; the branch in hand (its first "), std::string::npos) << err;
  EXPECT_NE(err.find("\nplacements: stopped by SIGINT; MyFile holds no board: nothing was "
                     "written, and placements with the same replies starts over\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("boards/s"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(dir.file("MyFile")), "");
}

} // namespace
