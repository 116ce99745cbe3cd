#include "main/first_board.h"

#include <chrono>
#include <utility>
#include <vector>

namespace {

// Probes a round: some milliseconds on a board of side 64.
constexpr int RoundProbes = 2000;
// Past these the estimate of one branch stops growing.
constexpr int MostProbes = 2'000'000;
constexpr auto RoundEvery = std::chrono::milliseconds(200);

} // namespace

FirstBoardWatch::FirstBoardWatch(const Case& puzzle, std::function<bool()> found)
    : puzzle_(puzzle), found_(std::move(found)) {
  if (puzzle.kind->walk == WalkKind::Rows) {
    estimator_.emplace([this](const std::atomic<bool>& stop) { Estimate(stop); });
  }
}

FirstBoardWatch::~FirstBoardWatch() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  estimator_.reset();
}

FirstBoardSearch FirstBoardWatch::Now() {
  const std::uint64_t steps = watch_.steps.load(std::memory_order_relaxed);
  const std::lock_guard<std::mutex> lock(mutex_);
  FirstBoardSearch now = latest_;
  now.steps = steps;
  now.branchDone = steps > enteredAt_ ? steps - enteredAt_ : 0;
  return now;
}

// Each round: finds the branch in hand and adds probes to its estimate, a new branch starting
// its estimate afresh; the steps of the walk in the branch are those since it entered it.
void FirstBoardWatch::Estimate(const std::atomic<bool>& stop) {
  std::vector<int> prefix;
  std::uint64_t enteredAt = 0;
  long double sum = 0;
  int probes = 0;
  while (!stop.load() && !found_()) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (wake_.wait_for(lock, RoundEvery, [this] { return ending_; })) {
        return;
      }
    }
    const std::uint64_t steps = watch_.steps.load(std::memory_order_relaxed);
    std::vector<int> columns;
    std::vector<std::uint64_t> entered;
    {
      const std::lock_guard<std::mutex> lock(watch_.mutex);
      columns = watch_.columns;
      entered = watch_.entered;
    }
    // The deepest node below the root that the walk entered in the first half of its steps.
    int rows = 0;
    for (int depth = 1; depth < static_cast<int>(entered.size()); ++depth) {
      if (entered[static_cast<std::size_t>(depth)] <= steps / 2) {
        rows = depth;
      }
    }
    if (rows == 0) {
      continue;
    }
    const std::vector<int> branch(columns.begin(), columns.begin() + rows);
    if (branch != prefix || entered[static_cast<std::size_t>(rows)] != enteredAt) {
      prefix = branch;
      enteredAt = entered[static_cast<std::size_t>(rows)];
      sum = 0;
      probes = 0;
    }
    if (probes < MostProbes) {
      sum += RowBranchSteps(puzzle_, prefix, RoundProbes,
                            static_cast<std::uint64_t>(probes) + enteredAt) *
             RoundProbes;
      probes += RoundProbes;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    latest_.rows = rows;
    latest_.branch = sum / probes;
    enteredAt_ = enteredAt;
  }
}
