// Resuming: how long a run given --resume takes from its start to its first new block, with
// MyFile holding the run's first board and then a board a quarter, half and three quarters of
// the way through the order of board indices (the first board at or after index 2^(M*M) / 4,
// 2 / 4 and 3 / 4, found by the search), beside a fresh run to its first block. The program runs
// as a user runs it, in a child; medians of a few runs.
// Usage: resume_bench PROGRAM [RUNS]
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "board/chess_board.h"
#include "rules/rules.h"
#include "search/range.h"
#include "search/search.h"

namespace {

using Clock = std::chrono::steady_clock;

// The program to run, as given on the command line.
std::string program;

// How long the search may look for a point of the order; past it the point is left out.
constexpr auto LookFor = std::chrono::seconds(5);
// How long a run may take to its first new block before it counts as none.
constexpr double WaitAtMost = 10.0;

// The first board of the run at or after from (the run's first board without it), within
// LookFor; nothing when there is none or it is not found in time.
std::optional<Placement> BoardAt(const PieceRow& kind, const std::optional<Placement>& from) {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::optional<Placement> found;
  std::atomic<bool> stop{false};
  std::thread walker([&] {
    std::optional<Placement> board;
    SearchLimits limits;
    limits.stop = &stop;
    Walk({&kind, M, N}, {from, std::nullopt}, limits, [&board](const Board& found) {
      board = PlacementOf(found);
      return false;
    });
    const std::lock_guard<std::mutex> lock(mutex);
    found = board;
    done = true;
    ended.notify_one();
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    if (!ended.wait_for(lock, LookFor, [&] { return done; })) {
      stop = true;
    }
  }
  walker.join();
  return stop ? std::nullopt : found;
}

std::string BlockOf(const Placement& board) {
  ClearBoard();
  for (const int cell : board) {
    ChessBoard[cell / M][cell % M] = 1;
  }
  std::string block(BlockSize(), '\0');
  FormatBlock(block.data());
  return block;
}

std::uintmax_t FileSize() {
  struct stat status {};
  return ::stat(SolutionFileName, &status) == 0 ? static_cast<std::uintmax_t>(status.st_size) : 0;
}

// Seconds from the start of the program, given these replies and arguments, to the moment
// MyFile grows past what it held; Ended when the run ends first (nothing follows the file's
// last board), None when neither happens within WaitAtMost.
constexpr double Ended = -2;
constexpr double None = -1;
double FirstNewBlock(const std::string& replies, bool resume) {
  std::ofstream("replies") << replies;
  const std::uintmax_t before = FileSize();
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int input = ::open("replies", O_RDONLY);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(input, 0);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    ::execl(program.c_str(), program.c_str(), resume ? "--resume" : nullptr, nullptr);
    ::_exit(127);
  }
  double seconds = None;
  bool exited = false;
  for (;;) {
    const double now = std::chrono::duration<double>(Clock::now() - start).count();
    if (FileSize() > before) {
      seconds = now;
      break;
    }
    if (exited) {
      seconds = Ended;
      break;
    }
    if (now > WaitAtMost) {
      break;
    }
    // Looks at the file once more after the run ends, in case its last block just came.
    exited = ::waitpid(pid, nullptr, WNOHANG) == pid;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  if (!exited) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  return seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string Shown(double seconds) {
  char text[32];
  if (seconds == Ended) {
    return "ends";
  }
  if (seconds < 0) {
    return "none";
  }
  std::snprintf(text, sizeof text, "%.1f", seconds * 1000);
  return text;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: resume_bench PROGRAM [RUNS]\n");
    return 2;
  }
  program = std::filesystem::absolute(argv[1]).string();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const auto work =
      std::filesystem::temp_directory_path() / ("resume-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work);
  std::filesystem::current_path(work);
  std::printf("first new block, ms, median of %d (MyFile holds the first board and the board "
              "at the point)\n",
              runs);
  std::printf("%-9s %2s %5s %8s %8s %8s %8s %8s %9s\n", "kind", "M", "N", "fresh", "first", "1/4",
              "1/2", "3/4", "worst_diff");
  for (int code = 1; code <= 5; ++code) {
    const PieceRow& kind = *FindPiece(code);
    for (const int side : {8, 16, 32, 64}) {
      M = side;
      N = static_cast<std::int32_t>(kind.maximum(side));
      const std::string replies = std::to_string(code) + " " + std::to_string(side) + " 1\n";
      const std::optional<Placement> first = BoardAt(kind, std::nullopt);
      std::printf("%-9s %2d %5d ", kind.name, side, N);
      if (!first) {
        std::printf("%8s  (no first board within %lld s)\n", "none",
                    static_cast<long long>(LookFor.count()));
        std::fflush(stdout);
        continue;
      }
      std::vector<double> fresh;
      for (int run = 0; run < runs; ++run) {
        std::filesystem::remove(SolutionFileName);
        fresh.push_back(FirstNewBlock(replies, false));
      }
      const double freshMedian = Median(fresh);
      std::printf("%8s ", Shown(freshMedian).c_str());
      double worst = -1e9;
      const std::vector<std::optional<Placement>> points = {std::nullopt, Placement{1},
                                                            Placement{0}, Placement{0, 1}};
      for (const auto& point : points) {
        const std::optional<Placement> board = point ? BoardAt(kind, point) : first;
        if (!board) {
          std::printf("%8s ", "-");
          continue;
        }
        std::string file = BlockOf(*first);
        if (*board != *first) {
          file += BlockOf(*board);
        }
        std::vector<double> resumed;
        for (int run = 0; run < runs; ++run) {
          std::ofstream(SolutionFileName, std::ios::binary | std::ios::trunc) << file;
          resumed.push_back(FirstNewBlock(replies, true));
        }
        const double median = Median(resumed);
        std::printf("%8s ", Shown(median).c_str());
        if (median >= 0 && freshMedian >= 0) {
          worst = std::max(worst, median - freshMedian);
        }
      }
      if (worst > -1e9) {
        std::printf("%+9.1f\n", worst * 1000);
      } else {
        std::printf("%9s\n", "-");
      }
      std::fflush(stdout);
    }
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(work);
  return 0;
}
