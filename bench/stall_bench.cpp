// Stalls: for each kind, even side and target, how long the first block takes and how many
// blocks a run writes in its first seconds, beside the minimal writer on the same blocks. The
// run is the program's own (dialogue, search and writer thread), in a child process; runs that
// end within half a second are timed five times, and the medians compared.
// Usage: stall_bench MINIMAL-WRITER [SECONDS [KIND [SIDE TARGET]]]; without a case, every even
// side 2 to 64 and the targets max, max - 1, max / 2 and 1, for the kind or for every kind.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "board/chess_board.h"
#include "main/program.h"
#include "rules/rules.h"
#include "search/search.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Shared {
  double firstBlock; // seconds from the start, < 0 before the first block
  long blocks;
  double finished; // seconds the whole search took, < 0 while it runs
};

struct Outcome {
  Shared seen;
  bool stopped;
};

// One case: piece code, board side and target.
struct StallCase {
  int code;
  int side;
  int target;
};

// In the child: the shared record, and when the case started.
Shared* record = nullptr;
Clock::time_point started;

// The kind's own search; each board handed to the writer thread is counted on the way.
bool TimedSearch(const Case& puzzle, const BoardRange& range, const SearchLimits& limits,
                 const BoardVisitor& visit, std::uint64_t* visited) {
  return Walk(
      puzzle, range, limits,
      [&visit](const Board& board) {
        const bool goOn = visit(board);
        if (record->blocks++ == 0) {
          record->firstBlock = std::chrono::duration<double>(Clock::now() - started).count();
        }
        return goOn;
      },
      visited);
}

// Runs the program for one case in a child in the working directory, writing "MyFile", and
// stops it after seconds.
Outcome RunCase(const StallCase& one, double seconds) {
  auto* shared = static_cast<Shared*>(
      ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  *shared = {-1, 0, -1};
  // The files of the case before can be large; freeing them is not this case's time.
  std::filesystem::remove(SolutionFileName);
  std::filesystem::remove("blocks");
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    record = shared;
    started = start;
    std::istringstream in(std::to_string(one.code) + " " + std::to_string(one.side) + " 2 " +
                          std::to_string(one.target));
    std::ostringstream out;
    const int status = RunProgram(in, out, std::cerr, TimedSearch);
    shared->finished = std::chrono::duration<double>(Clock::now() - start).count();
    ::_exit(status);
  }
  bool stopped = false;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() - start > std::chrono::duration<double>(seconds)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      stopped = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const Outcome outcome{*shared, stopped};
  ::munmap(shared, sizeof(Shared));
  return outcome;
}

// Seconds the minimal writer takes to append the whole blocks of "MyFile" to a new file.
double WriterSeconds(const std::string& writer, int side) {
  std::filesystem::rename(SolutionFileName, "blocks");
  const auto start = Clock::now();
  const std::string command = writer + " blocks " + std::to_string(side);
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "the minimal writer failed\n");
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs that end within this many seconds are timed this many times, beside the writer each
// time, and their medians compared: one run of a few tens of milliseconds is mostly noise.
constexpr double ShortRun = 0.5;
constexpr int ShortRuns = 5;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Report(const std::string& writer, const StallCase& one, double seconds) {
  const PieceRow& kind = *FindPiece(one.code);
  const int side = one.side;
  // Only whole blocks count: the child may have been stopped inside a write.
  const std::size_t blockSize = static_cast<std::size_t>(side) * (2 * side + 1) + 2;
  Outcome outcome{};
  long whole = 0;
  std::vector<double> spent;
  std::vector<double> written;
  do {
    const Outcome run = RunCase(one, seconds);
    std::error_code error;
    const auto bytes = std::filesystem::file_size(SolutionFileName, error);
    whole = error ? 0 : static_cast<long>(bytes / blockSize);
    written.push_back(WriterSeconds(writer, side));
    spent.push_back(run.stopped ? seconds : run.seen.finished);
    if (spent.size() == 1) {
      outcome = run;
    }
  } while (!outcome.stopped && outcome.seen.finished < ShortRun && spent.size() < ShortRuns);
  const double search_s = Median(spent);
  const double writer_s = Median(written);
  char first[32];
  if (outcome.seen.firstBlock >= 0) {
    std::snprintf(first, sizeof first, "%.4f", outcome.seen.firstBlock);
  } else {
    std::snprintf(first, sizeof first, "%s", outcome.stopped ? "none" : "no boards");
  }
  std::printf("%-8s %2d %5d %10s %10ld %4s %8.3f %8.3f %6.2f\n", kind.name, side, one.target, first,
              whole, outcome.stopped ? "no" : "yes", search_s, writer_s,
              writer_s > 0 && whole > 0 ? search_s / writer_s : 0.0);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: stall_bench MINIMAL-WRITER [SECONDS [KIND [SIDE TARGET]]]\n");
    return 2;
  }
  const std::string writer = std::filesystem::absolute(argv[1]).string();
  const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
  const auto work =
      std::filesystem::temp_directory_path() / ("stall-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work);
  std::filesystem::current_path(work);
  std::printf("%-8s %2s %5s %10s %10s %4s %8s %8s %6s\n", "kind", "M", "N", "first_s", "blocks",
              "done", "search_s", "writer_s", "ratio");
  if (argc > 5) {
    Report(writer, {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])}, seconds);
  } else {
    // One kind, or every kind.
    const int only = argc > 3 ? std::atoi(argv[3]) : 0;
    for (int code = only > 0 ? only : 1; code <= (only > 0 ? only : 5); ++code) {
      for (int side = 2; side <= 64; side += 2) {
        const int max = static_cast<int>(FindPiece(code)->maximum(side));
        int last = -1;
        for (const int target : {max, max - 1, max / 2, 1}) {
          if (target >= 1 && target != last) {
            Report(writer, {code, side, target}, seconds);
          }
          last = target;
        }
      }
    }
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(work);
  return 0;
}
