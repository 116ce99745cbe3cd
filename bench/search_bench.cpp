// The search alone: boards counted, nothing written.
#include <cmath>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "board/board.h"
#include "search/search.h"

namespace {

// Arguments: piece code and board side; the target is the kind's maximum.
void SearchAtMaximum(benchmark::State& state) {
  const PieceRow& row = *FindPiece(static_cast<int>(state.range(0)));
  M = static_cast<std::int32_t>(state.range(1));
  N = static_cast<std::int32_t>(row.maximum(M));
  std::int64_t boards = 0;
  std::uint64_t visited = 0;
  while (state.KeepRunning()) {
    boards = 0;
    visited = 0;
    Search(
        row, [&boards] { return ++boards > 0; }, &visited);
    benchmark::DoNotOptimize(boards);
  }
  state.SetLabel(row.name);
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

} // namespace

BENCHMARK_MAIN();
