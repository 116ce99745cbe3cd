// The search alone: boards counted, nothing written; queens beside a plain enumerator.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "board/chess_board.h"
#include "plain_queens.h"
#include "rules/rules.h"
#include "search/range.h"
#include "search/search.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the search for M and N once; returns its boards and sets visited to its steps.
std::uint64_t CountBoards(const PieceRow& kind, std::uint64_t& visited) {
  std::uint64_t boards = 0;
  visited = 0;
  Walk(
      {&kind, M, N}, {}, {}, [&boards](const Board& /*board*/) { return ++boards > 0; }, &visited);
  return boards;
}

// Arguments: piece code and board side; the target is the kind's maximum.
void SearchAtMaximum(benchmark::State& state) {
  const PieceRow& kind = *FindPiece(static_cast<int>(state.range(0)));
  M = static_cast<std::int32_t>(state.range(1));
  N = static_cast<std::int32_t>(kind.maximum(M));
  std::uint64_t boards = 0;
  std::uint64_t visited = 0;
  while (state.KeepRunning()) {
    boards = CountBoards(kind, visited);
    benchmark::DoNotOptimize(boards);
  }
  state.SetLabel(kind.name);
  state.counters["boards"] = static_cast<double>(boards);
  state.counters["boards_per_second"] = benchmark::Counter(
      static_cast<double>(boards), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["cells_visited"] = static_cast<double>(visited);
  state.counters["boards_of_scan"] = std::pow(2.0, M * M);
}

BENCHMARK(SearchAtMaximum)
    ->ArgNames({"kind", "M"})
    ->Args({1, 8})
    ->Args({1, 10})
    ->Args({1, 12})
    ->Args({2, 8})
    ->Args({3, 8})
    ->Args({4, 8})
    ->Args({5, 8})
    ->Unit(benchmark::kMillisecond);

// The walk against the scan on the small boards: cells visited beside 2^(M*M) boards.
BENCHMARK(SearchAtMaximum)
    ->ArgNames({"kind", "M"})
    ->ArgsProduct({{1, 2, 3, 4, 5}, {4, 6}})
    ->Unit(benchmark::kMicrosecond);

// Elephants where a loose bound stalls: 65,536 and 1,048,576 boards.
BENCHMARK(SearchAtMaximum)
    ->ArgNames({"kind", "M"})
    ->Args({5, 16})
    ->Args({5, 20})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// What the plain enumerator found on a side, for the search's case that runs after it.
struct PlainRecord {
  std::uint64_t boards;
  double seconds; // per run
  std::vector<int> columns;
};

std::map<int, PlainRecord>& AllBoardsSeen() {
  static std::map<int, PlainRecord> seen;
  return seen;
}

std::map<int, PlainRecord>& FirstBoardSeen() {
  static std::map<int, PlainRecord> seen;
  return seen;
}

double SecondsSince(Clock::time_point start, benchmark::IterationCount runs) {
  return std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(runs);
}

// Arguments: board side and target. Horses one below the maximum: every board counted, the
// walk built once a run; us_per_board is the search's time over its boards.
void SearchHorses(benchmark::State& state) {
  const PieceRow& kind = *FindPiece(4);
  M = static_cast<std::int32_t>(state.range(0));
  N = static_cast<std::int32_t>(state.range(1));
  std::uint64_t boards = 0;
  std::uint64_t visited = 0;
  const auto start = Clock::now();
  while (state.KeepRunning()) {
    boards = CountBoards(kind, visited);
    benchmark::DoNotOptimize(boards);
  }
  const double seconds = SecondsSince(start, state.iterations());
  state.SetLabel(kind.name);
  state.counters["boards"] = static_cast<double>(boards);
  state.counters["cells_visited"] = static_cast<double>(visited);
  state.counters["us_per_board"] = seconds * 1e6 / static_cast<double>(boards);
}

BENCHMARK(SearchHorses)
    ->ArgNames({"M", "N"})
    ->Args({48, 1151})
    ->Args({64, 2047})
    ->Unit(benchmark::kMillisecond);

// Arguments: board side, target below the maximum and a number of boards. Elephants, the
// search stopped after that many boards (at the maximum a side has 2^side of them);
// us_per_board is the search's time over its boards, first_board_us the time to the first.
void SearchElephants(benchmark::State& state) {
  const PieceRow& kind = *FindPiece(5);
  M = static_cast<std::int32_t>(state.range(0));
  N = static_cast<std::int32_t>(kind.maximum(M) - state.range(1));
  const auto limit = static_cast<std::uint64_t>(state.range(2));
  std::uint64_t boards = 0;
  std::uint64_t visited = 0;
  double firstBoard = 0;
  const auto start = Clock::now();
  while (state.KeepRunning()) {
    boards = 0;
    visited = 0;
    const auto run = Clock::now();
    Walk(
        {&kind, M, N}, {}, {},
        [&](const Board& /*board*/) {
          if (boards == 0) {
            firstBoard = SecondsSince(run, 1);
          }
          return ++boards < limit;
        },
        &visited);
    benchmark::DoNotOptimize(boards);
  }
  const double seconds = SecondsSince(start, state.iterations());
  state.SetLabel(kind.name);
  state.counters["boards"] = static_cast<double>(boards);
  state.counters["cells_visited"] = static_cast<double>(visited);
  state.counters["us_per_board"] = seconds * 1e6 / static_cast<double>(boards);
  state.counters["first_board_us"] = firstBoard * 1e6;
}

BENCHMARK(SearchElephants)
    ->ArgNames({"M", "below_max", "boards"})
    ->Args({16, 0, 65536})
    ->Args({20, 0, 200000})
    ->Args({32, 0, 200000})
    ->Args({64, 0, 200000})
    ->Args({64, 1, 200000})
    ->Args({64, 63, 200000})
    ->Args({64, 125, 4096})
    ->Unit(benchmark::kMillisecond);

PlainRecord PlainAllBoards(int side) {
  const auto start = Clock::now();
  const PlainResult result = CountPlainQueens(side);
  return {result.boards, SecondsSince(start, 1), {}};
}

PlainRecord PlainFirstBoard(int side) {
  const auto start = Clock::now();
  PlainRecord record{0, 0, {}};
  record.boards = FirstPlainQueens(side, true, record.columns).boards;
  record.seconds = SecondsSince(start, 1);
  return record;
}

// The column of each row's piece on ChessBoard, -1 for an empty row.
std::vector<int> BoardColumns() {
  std::vector<int> columns(static_cast<std::size_t>(M), -1);
  for (int x = 0; x < M; ++x) {
    for (int y = 0; y < M; ++y) {
      if (ChessBoard[x][y] == 1) {
        columns[x] = y;
      }
    }
  }
  return columns;
}

// Argument: side. Every board with side queens, found by the plain enumerator.
void PlainQueensAll(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  PlainResult result{0, 0};
  const auto start = Clock::now();
  while (state.KeepRunning()) {
    result = CountPlainQueens(side);
    benchmark::DoNotOptimize(result);
  }
  AllBoardsSeen()[side] = {result.boards, SecondsSince(start, state.iterations()), {}};
  state.counters["boards"] = static_cast<double>(result.boards);
  state.counters["nodes"] = static_cast<double>(result.nodes);
  state.counters["boards_per_second"] = benchmark::Counter(
      static_cast<double>(result.boards), benchmark::Counter::kIsIterationInvariantRate);
}

// Argument: side. The same boards through the search; x_plain is its time over the plain
// enumerator's, and the two counts must agree.
void SearchQueensAll(benchmark::State& state) {
  M = static_cast<std::int32_t>(state.range(0));
  N = M;
  const PieceRow& kind = *FindPiece(1);
  std::uint64_t boards = 0;
  std::uint64_t visited = 0;
  const auto start = Clock::now();
  while (state.KeepRunning()) {
    boards = CountBoards(kind, visited);
    benchmark::DoNotOptimize(boards);
  }
  const double seconds = SecondsSince(start, state.iterations());
  auto seen = AllBoardsSeen().find(M);
  if (seen == AllBoardsSeen().end()) {
    seen = AllBoardsSeen().emplace(M, PlainAllBoards(M)).first;
  }
  if (seen->second.boards != boards) {
    state.SkipWithError(("the plain enumerator finds " + std::to_string(seen->second.boards) +
                         " boards, the search " + std::to_string(boards))
                            .c_str());
  }
  state.counters["boards"] = static_cast<double>(boards);
  state.counters["cells_visited"] = static_cast<double>(visited);
  state.counters["boards_per_second"] = benchmark::Counter(
      static_cast<double>(boards), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["x_plain"] = seconds / seen->second.seconds;
}

// Arguments: side and look-ahead (0 or 1). The first board with side queens in board-index
// order, found by the plain enumerator; with look-ahead a branch ends as soon as a later row
// or an unused column has no free cell.
void PlainQueensFirst(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const bool lookAhead = state.range(1) != 0;
  PlainResult result{0, 0};
  std::vector<int> columns;
  const auto start = Clock::now();
  while (state.KeepRunning()) {
    result = FirstPlainQueens(side, lookAhead, columns);
    benchmark::DoNotOptimize(result);
  }
  const double seconds = SecondsSince(start, state.iterations());
  const auto seen = FirstBoardSeen().find(side);
  if (seen != FirstBoardSeen().end() && seen->second.columns != columns) {
    state.SkipWithError("the first board differs with and without look-ahead");
  } else if (lookAhead || seen == FirstBoardSeen().end()) {
    FirstBoardSeen()[side] = {result.boards, seconds, columns};
  }
  state.counters["boards"] = static_cast<double>(result.boards);
  state.counters["nodes"] = static_cast<double>(result.nodes);
}

// Arguments: side and target. The search's first queens board in board-index order, stopped
// there; it must hold target queens that leave each other alone, and with a full target be the
// plain enumerator's first board (x_plain: its time over the enumerator's with look-ahead).
void SearchQueensFirst(benchmark::State& state) {
  M = static_cast<std::int32_t>(state.range(0));
  N = static_cast<std::int32_t>(state.range(1));
  const PieceRow& kind = *FindPiece(1);
  std::uint64_t boards = 0;
  std::uint64_t visited = 0;
  std::vector<int> columns;
  int pieces = 0;
  const auto start = Clock::now();
  while (state.KeepRunning()) {
    boards = 0;
    visited = 0;
    Walk(
        {&kind, M, N}, {}, {},
        [&](const Board& board) {
          ++boards;
          ChessBoard = board;
          columns = BoardColumns();
          sum = 0;
          pieces = Queen();
          return false;
        },
        &visited);
    benchmark::DoNotOptimize(boards);
  }
  const double seconds = SecondsSince(start, state.iterations());
  state.counters["boards"] = static_cast<double>(boards);
  state.counters["cells_visited"] = static_cast<double>(visited);
  if (boards != 1 || pieces != N) {
    state.SkipWithError(
        ("the first board holds " + std::to_string(pieces) + " queens that leave each other alone")
            .c_str());
    return;
  }
  if (N == M) {
    auto seen = FirstBoardSeen().find(M);
    if (seen == FirstBoardSeen().end()) {
      seen = FirstBoardSeen().emplace(M, PlainFirstBoard(M)).first;
    }
    if (seen->second.columns != columns) {
      state.SkipWithError("the first board is not the plain enumerator's");
    }
    state.counters["x_plain"] = seconds / seen->second.seconds;
  }
}

// Every board: the plain enumerator first, then the search on the same side.
BENCHMARK(PlainQueensAll)->ArgName("M")->Arg(14)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchQueensAll)->ArgName("M")->Arg(14)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainQueensAll)->ArgName("M")->Arg(16)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(SearchQueensAll)->ArgName("M")->Arg(16)->Iterations(1)->Unit(benchmark::kSecond);

// The first board alone.
BENCHMARK(PlainQueensFirst)
    ->ArgNames({"M", "look_ahead"})
    ->Args({32, 1})
    ->Args({32, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SearchQueensFirst)
    ->ArgNames({"M", "N"})
    ->Args({32, 32})
    ->Args({32, 31})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PlainQueensFirst)
    ->ArgNames({"M", "look_ahead"})
    ->Args({34, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SearchQueensFirst)
    ->ArgNames({"M", "N"})
    ->Args({34, 34})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Ends a search that runs past a time limit through its stop flag.
class Deadline {
public:
  explicit Deadline(std::chrono::seconds limit)
      : watcher_([this, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!ended_.wait_for(lock, limit, [this] { return done_; })) {
            stop_ = true;
            passed_ = true;
          }
        }) {}
  ~Deadline() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_one();
    watcher_.join();
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  bool passed() const { return passed_; }
  const std::atomic<bool>* stop() const { return &stop_; }

private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::atomic<bool> passed_{false};
  std::atomic<bool> stop_{false};
  std::thread watcher_;
};

// The first board of range, its seconds and the walk's steps to it; no board when there is none
// or the search ran past ten seconds (timedOut).
struct FirstBoard {
  std::optional<Placement> board;
  double seconds;
  std::uint64_t steps;
  bool timedOut;
};

FirstBoard FirstBoardOf(const PieceRow& kind, const BoardRange& range) {
  FirstBoard first{std::nullopt, 0, 0, false};
  const Deadline deadline(std::chrono::seconds(10));
  const auto start = Clock::now();
  SearchLimits limits;
  limits.stop = deadline.stop();
  Walk(
      {&kind, M, N}, range, limits,
      [&first](const Board& board) {
        first.board = PlacementOf(board);
        return false;
      },
      &first.steps);
  first.seconds = SecondsSince(start, 1);
  first.timedOut = deadline.passed();
  return first;
}

// Arguments: piece code, side and a point of the order of board indices (0: the run's first
// board; 1, 2, 3: the first board at or after index 2^(M*M) / 4, 2 / 4 and 3 / 4), at the kind's
// maximum. The search starts right after the board at that point, as a resumed run does, and
// its time to the next board (seek_ms) stands beside a fresh search's to its first board
// (fresh_ms), each the median of the runs; extra_ms is the difference, *_steps the walks' steps.
void SeekAfterBoard(benchmark::State& state) {
  const PieceRow& kind = *FindPiece(static_cast<int>(state.range(0)));
  M = static_cast<std::int32_t>(state.range(1));
  N = static_cast<std::int32_t>(kind.maximum(M));
  const std::optional<Placement> points[] = {std::nullopt, Placement{1}, Placement{0},
                                             Placement{0, 1}};
  const FirstBoard at = FirstBoardOf(kind, {points[state.range(2)], std::nullopt});
  state.SetLabel(kind.name);
  if (!at.board) {
    state.SkipWithError(at.timedOut ? "no board found within 10 s" : "no board from that point");
    return;
  }
  const std::optional<Placement> from = PlacementAfter(*at.board, M);
  std::vector<double> seek;
  std::vector<double> fresh;
  FirstBoard sought{};
  FirstBoard first{};
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores)
  for (auto _ : state) {
    sought = FirstBoardOf(kind, {from, std::nullopt});
    first = FirstBoardOf(kind, {});
    seek.push_back(sought.seconds);
    fresh.push_back(first.seconds);
  }
  const auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  if (sought.timedOut || first.timedOut) {
    state.SkipWithError("a search ran past 10 s");
    return;
  }
  state.counters["seek_ms"] = median(seek) * 1e3;
  state.counters["fresh_ms"] = median(fresh) * 1e3;
  state.counters["extra_ms"] = (median(seek) - median(fresh)) * 1e3;
  state.counters["seek_steps"] = static_cast<double>(sought.steps);
  state.counters["fresh_steps"] = static_cast<double>(first.steps);
  state.counters["board_after"] = sought.board ? 1 : 0;
}

BENCHMARK(SeekAfterBoard)
    ->ArgNames({"kind", "M", "point"})
    ->ArgsProduct({{1, 2, 3, 4, 5}, {8, 16, 32, 64}, {0, 1, 2, 3}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
