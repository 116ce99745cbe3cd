/*
 * Runs the built program as a child process in a directory the caller names and checks the
 * solution files it leaves. A run goes through fork, ExecPlacements in the child and WaitFor in
 * the parent; the child's streams land in hidden files that RunPlacements reads back after the
 * wait. The block checks split a file by its fixed block size, load each block into the global
 * ChessBoard and judge it with the kind's validator. They share the globals M, sum and ChessBoard,
 * so one check overwrites the board of the one before.
 */
#include "test_support.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "board/chess_board.h"
#include "rules/rules.h"

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "placements-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, so path_ can be taken from it only after this
  // call.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // With an error code, remove_all reports a filesystem failure there instead of throwing out of
  // the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return "<missing>";
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

namespace {

// The argument vector of the built program with these arguments, made before a fork.
std::vector<char*> ProgramArguments(const std::vector<std::string>& arguments) {
  // The pointers refer into the caller's strings, which must stay alive and unchanged until the
  // exec.
  std::vector<char*> argv{const_cast<char*>(PLACEMENTS_EXE)};
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  return argv;
}

// In the child: takes standard input from the open descriptor input, moves to dir, writes the
// output to dir's .stdout and .stderr and runs the built program with argv.
[[noreturn]] void ExecPlacements(int input, const std::string& dir, long fileSizeLimit,
                                 const std::vector<char*>& argv) {
  // dup2 leaves standard input open across the exec although the source descriptor is
  // close-on-exec. The chdir comes before the freopen calls because their names are relative to
  // dir.
  if (input < 0 || ::dup2(input, STDIN_FILENO) < 0 || ::chdir(dir.c_str()) != 0 ||
      !std::freopen(".stdout", "w", stdout) || !std::freopen(".stderr", "w", stderr)) {
    ::_exit(127);
  }
  // Resource limits survive execv, so the program starts with this one in force.
  if (fileSizeLimit > 0) {
    const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ::execv(PLACEMENTS_EXE, argv.data());
  ::_exit(127);
}

} // namespace

int StartPlacements(const std::string& dir, const std::string& input, long fileSizeLimit,
                    const std::vector<std::string>& arguments) {
  WriteFile(dir + "/.stdin", input);
  const std::string inputFile = dir + "/.stdin";
  const std::vector<char*> argv = ProgramArguments(arguments);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ExecPlacements(::open(inputFile.c_str(), O_RDONLY | O_CLOEXEC), dir, fileSizeLimit, argv);
  }
  return pid;
}

int StartPlacementsOnPipe(const std::string& dir, int& input,
                          const std::vector<std::string>& arguments) {
  input = -1;
  int ends[2] = {-1, -1};
  // Close-on-exec drops the child's copy of the write end; with that copy open, the program would
  // never see the end of its input.
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    return -1;
  }
  const std::vector<char*> argv = ProgramArguments(arguments);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ExecPlacements(ends[0], dir, 0, argv);
  }
  ::close(ends[0]);
  input = ends[1];
  return pid;
}

int WaitFor(int pid) {
  int raw = 0;
  if (::waitpid(pid, &raw, 0) != pid) {
    return -1;
  }
  // A child ended by signal 9 gives 137; one that exits with 3 gives 3.
  return WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
}

int StopOnceWritten(const std::string& dir, const std::string& input, int signal,
                    const std::vector<std::string>& arguments) {
  const int pid = StartPlacements(dir, input, 0, arguments);
  if (pid <= 0) {
    return -1;
  }
  const std::string file = dir + "/MyFile";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto size = [&file] {
    std::error_code error;
    const auto bytes = fs::file_size(file, error);
    // A file that does not exist yet counts as empty, so the loop keeps polling.
    return error ? 0 : bytes;
  };
  while (size() < 100'000 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The signal goes out after the deadline too. A child that has already ended stays signallable
  // until it is waited for, and its own status is then returned.
  if (::kill(pid, signal) != 0) {
    return -1;
  }
  return WaitFor(pid);
}

RunResult RunPlacements(const std::string& dir, const std::string& input) {
  return RunPlacements(dir, input, {});
}

RunResult RunPlacements(const std::string& dir, const std::string& input,
                        const std::vector<std::string>& arguments) {
  const int status = WaitFor(StartPlacements(dir, input, 0, arguments));
  return {status, ReadFile(dir + "/.stdout"), ReadFile(dir + "/.stderr")};
}

std::vector<std::string> SplitBlocks(const std::string& file, int m) {
  const std::size_t side = m > 0 ? static_cast<std::size_t>(m) : 0;
  // Each row takes two characters a cell and a newline, and two more newlines end the block: side
  // 2 gives 2 * 5 + 2 = 12 bytes.
  const std::size_t size = side * (2 * side + 1) + 2;
  EXPECT_EQ(file.size() % size, 0u) << "the file ends in a cut block";
  std::vector<std::string> blocks;
  for (std::size_t at = 0; at + size <= file.size(); at += size) {
    blocks.push_back(file.substr(at, size));
  }
  return blocks;
}

bool LoadBlock(const std::string& block) {
  ClearBoard();
  std::size_t at = 0;
  for (int x = 0; x < M; ++x) {
    for (int y = 0; y < M; ++y, at += 2) {
      if (at + 1 >= block.size() || (block[at] != '0' && block[at] != '1') ||
          block[at + 1] != ' ') {
        return false;
      }
      ChessBoard[x][y] = block[at] - '0';
    }
    if (at >= block.size() || block[at++] != '\n') {
      return false;
    }
  }
  // Comparing the whole rest of the block also rejects extra text after the two newlines.
  return block.compare(at, std::string::npos, "\n\n") == 0;
}

std::vector<std::string> ExpectWholeValidBlocks(const std::string& file, const RunCase& run) {
  // LoadBlock and the validator work on side M, so it is set before either runs.
  M = run.side;
  const PieceRow& kind = *FindPiece(run.code);
  std::vector<std::string> blocks = SplitBlocks(file, run.side);
  for (const std::string& block : blocks) {
    if (!LoadBlock(block)) {
      ADD_FAILURE() << "not a block: \"" << block << '"';
      break;
    }
    int pieces = 0;
    for (const auto& line : ChessBoard) {
      for (const int cell : line) {
        pieces += cell;
      }
    }
    sum = 0;
    const int result = kind.validator();
    // An empty board is judged by its piece count alone.
    if (pieces != run.target || (pieces > 0 && result != pieces)) {
      ADD_FAILURE() << "a board with " << pieces << " pieces, validator " << result << ":\n"
                    << block;
      break;
    }
  }
  return blocks;
}

std::string Counted(std::uint64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}
