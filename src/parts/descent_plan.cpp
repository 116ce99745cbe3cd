#include "parts/descent_plan.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "base/on_threads.h"

namespace plan {

namespace {

// Cuts are found in runs of this many, each descending from the empty board and then from the
// last cut's path, so that a run's work is the same whichever thread takes it.
constexpr std::size_t RunCuts = 64;

// A prefix on the way down: its pieces, ending at cell; the boards before it and its own.
struct Step {
  Placement pieces;
  int cell = 0;
  mpz_class before;
  mpz_class boards;
};

struct Cut {
  Placement start;
  mpz_class before;
};

class Descent {
public:
  Descent(const Planner& planner, const mpz_class& total, int cells, const mpz_class& slack)
      : planner_(planner), cells_(cells), slack_(slack) {
    path_.push_back({{}, 0, 0, total});
  }

  // The cut nearest below rank (0 <= rank < total) within the slack; ranks must not fall from
  // one call to the next.
  Cut At(const mpz_class& rank) {
    while (path_.size() > 1 && rank >= path_.back().before + path_.back().boards) {
      path_.pop_back();
    }
    for (;;) {
      const Step& here = path_.back();
      const mpz_class into = rank - here.before;
      if (into <= slack_ || here.boards <= slack_) {
        return {here.pieces, here.before};
      }
      // The last cell whose boards from it on exceed into: low's count does, high's does not.
      int low = here.cell;
      mpz_class lowBoards = here.boards;
      int high = cells_;
      mpz_class highBoards = 0;
      for (int step = 1; low + step < high; step *= 2) {
        mpz_class boards = planner_.Below(here.pieces, low + step, work_);
        if (boards <= into) {
          high = low + step;
          highBoards = std::move(boards);
          break;
        }
        low += step;
        lowBoards = std::move(boards);
      }
      while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        mpz_class boards = planner_.Below(here.pieces, middle, work_);
        if (boards > into) {
          low = middle;
          lowBoards = std::move(boards);
        } else {
          high = middle;
          highBoards = std::move(boards);
        }
      }
      Step next{here.pieces, low + 1, here.before + highBoards, lowBoards - highBoards};
      next.pieces.push_back(low);
      path_.push_back(std::move(next));
    }
  }

  std::uint64_t Work() const { return work_; }

private:
  const Planner& planner_;
  const int cells_;
  const mpz_class& slack_;
  std::vector<Step> path_;
  std::uint64_t work_ = 0;
};

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::optional<PartPlan> DescentPlan(const Planner& planner, const mpz_class& total, int cells,
                                    int parts, int threads, std::uint64_t most) {
  const auto count = static_cast<std::size_t>(parts);
  const mpz_class slack = total / (static_cast<unsigned long>(parts) * DescentSlack);
  // Cut k's first board in start, the boards before it in count; once the cuts are made, the
  // stretches between different cuts, each with its own boards, in place.
  std::vector<PrefixSize> cuts(count);
  const std::size_t runs = (count + RunCuts - 1) / RunCuts;
  std::vector<std::uint64_t> work(runs, 0);
  std::atomic<std::uint64_t> spent{0};
  OnThreads(std::max(1, threads), [&](int first) {
    for (std::size_t run = static_cast<std::size_t>(first); run < runs;
         run += static_cast<std::size_t>(std::max(1, threads))) {
      if (spent.load() > most) {
        return; // past the allowance, whatever the other runs take
      }
      Descent descent(planner, total, cells, slack);
      for (std::size_t part = std::max<std::size_t>(1, run * RunCuts);
           part < std::min(count, (run + 1) * RunCuts); ++part) {
        Cut cut = descent.At(total * static_cast<unsigned long>(part) /
                             static_cast<unsigned long>(parts));
        cuts[part].start = std::move(cut.start);
        cuts[part].count = std::move(cut.before);
      }
      work[run] = descent.Work();
      spent += work[run];
    }
  });
  if (spent.load() > most) {
    return std::nullopt;
  }
  PartPlan plan;
  plan.firsts.assign(count + 1, 0);
  std::size_t kept = 0;
  for (std::size_t part = 1; part < count; ++part) {
    if (cuts[part].start != cuts[kept].start) {
      cuts[kept].count = cuts[part].count - cuts[kept].count;
      ++kept;
      if (kept != part) {
        cuts[kept] = std::move(cuts[part]);
      }
    }
    plan.firsts[part] = kept;
  }
  cuts[kept].count = total - cuts[kept].count;
  cuts.resize(kept + 1);
  plan.firsts.back() = cuts.size();
  for (PrefixSize& size : cuts) {
    size.exact = true;
    size.estimate = ToLongDouble(size.count);
  }
  plan.prefixes = std::move(cuts);
  return plan;
}

} // namespace plan
