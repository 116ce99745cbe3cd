#include "parts/descent_plan.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "base/on_threads.h"
#include "parts/rounds.h"

namespace plan {

namespace {

// Cuts are found in runs of this many, each descending from the empty board and then from the
// last cut's path, so that a run's work is the same whichever thread takes it.
constexpr std::size_t RunCuts = 64;
// Runs cut first, spread over the order, to foretell the work of all.
constexpr std::size_t ProbeRuns = 16;

// A prefix on the way down: its pieces, ending at cell; the boards before it and its own; and
// once a cut has passed through it, the cell its next piece stood on for that cut, past which
// every later cut's next piece stands before (ranks rise, and the boards whose next piece stands
// further on come first), with the boards from that cell on.
struct Step {
  Placement pieces;
  int cell = 0;
  mpz_class before;
  mpz_class boards;
  int passed = -1;
  mpz_class passedBoards;
};

struct Cut {
  Placement start;
  mpz_class before;
};

class Descent {
public:
  Descent(const Planner& planner, const mpz_class& total, int cells, const mpz_class& slack)
      : planner_(planner), cells_(cells), slack_(slack) {
    Step root;
    root.boards = total;
    path_.push_back(std::move(root));
  }

  // The cut nearest below rank (0 <= rank < total) within the slack; ranks must not fall from
  // one call to the next.
  Cut At(const mpz_class& rank) {
    while (path_.size() > 1 && rank >= path_.back().before + path_.back().boards) {
      path_.pop_back();
    }
    for (;;) {
      Step& here = path_.back();
      const mpz_class into = rank - here.before;
      if (into <= slack_ || here.boards <= slack_) {
        return {here.pieces, here.before};
      }
      Bracket next = NextPiece(here, into);
      here.passed = next.low;
      here.passedBoards = next.lowBoards;
      Step below;
      below.pieces = here.pieces;
      below.pieces.push_back(next.low);
      below.cell = next.low + 1;
      below.before = here.before + next.highBoards;
      below.boards = next.lowBoards - next.highBoards;
      path_.push_back(std::move(below));
    }
  }

  std::uint64_t Work() const { return work_; }

private:
  // Two cells of the prefix's board and the boards from each on: low's exceed the boards to
  // pass, high's do not.
  struct Bracket {
    int low = 0;
    mpz_class lowBoards;
    int high = 0;
    mpz_class highBoards;
  };

  // The cell of the next piece past here for a cut into here's boards: the last cell whose
  // boards from it on exceed into. Steps double from the prefix's end on the first pass, back
  // from the cell the last cut passed at on the others, where the next cut's piece most often
  // stands just before; then halving.
  Bracket NextPiece(const Step& here, const mpz_class& into) {
    Bracket span{here.cell, here.boards, cells_, 0};
    if (here.passed < 0) {
      for (int step = 1; span.low + step < span.high; step *= 2) {
        mpz_class boards = planner_.Below(here.pieces, span.low + step, work_);
        if (boards <= into) {
          span.high = span.low + step;
          span.highBoards = std::move(boards);
          break;
        }
        span.low += step;
        span.lowBoards = std::move(boards);
      }
    } else {
      span.high = here.passed;
      span.highBoards = here.passedBoards;
      for (int step = 1; span.high - step > span.low; step *= 2) {
        mpz_class boards = planner_.Below(here.pieces, span.high - step, work_);
        if (boards > into) {
          span.low = span.high - step;
          span.lowBoards = std::move(boards);
          break;
        }
        span.high -= step;
        span.highBoards = std::move(boards);
      }
    }
    while (span.high - span.low > 1) {
      const int middle = span.low + (span.high - span.low) / 2;
      mpz_class boards = planner_.Below(here.pieces, middle, work_);
      if (boards > into) {
        span.low = middle;
        span.lowBoards = std::move(boards);
      } else {
        span.high = middle;
        span.highBoards = std::move(boards);
      }
    }
    return span;
  }

  const Planner& planner_;
  const int cells_;
  const mpz_class& slack_;
  std::vector<Step> path_;
  std::uint64_t work_ = 0;
};

} // namespace

std::uint64_t DescentAllowance(int parts, double effort) {
  return std::max(PlanningAllowance(parts, effort),
                  static_cast<std::uint64_t>(effort * static_cast<double>(parts) *
                                             static_cast<double>(DescentCellsAPart)));
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::optional<PartPlan> DescentPlan(const Planner& planner, const mpz_class& total, int cells,
                                    int parts, int threads, std::uint64_t most) {
  threads = std::max(1, threads);
  const auto count = static_cast<std::size_t>(parts);
  const mpz_class slack = total / (static_cast<unsigned long>(parts) * DescentSlack);
  // Cut k's first board in start, the boards before it in count; once the cuts are made, the
  // stretches between different cuts, each with its own boards, in place.
  std::vector<PrefixSize> cuts(count);
  const std::size_t runs = (count + RunCuts - 1) / RunCuts;
  std::vector<std::uint64_t> work(runs, 0);
  const auto cut = [&](std::size_t run) {
    Descent descent(planner, total, cells, slack);
    for (std::size_t part = std::max<std::size_t>(1, run * RunCuts);
         part < std::min(count, (run + 1) * RunCuts); ++part) {
      Cut found =
          descent.At(total * static_cast<unsigned long>(part) / static_cast<unsigned long>(parts));
      cuts[part].start = std::move(found.start);
      cuts[part].count = std::move(found.before);
    }
    work[run] = descent.Work();
  };
  // A few runs spread over the order, each descending from the empty board as every run does,
  // foretell what they all will take.
  const std::size_t probes = std::min(runs, ProbeRuns);
  std::vector<bool> probed(runs, false);
  for (std::size_t probe = 0; probe < probes; ++probe) {
    probed[probe * runs / probes] = true;
  }
  // The work so far; once past most, whatever the runs left would take, the plan is given up.
  std::atomic<std::uint64_t> spent{0};
  const auto share = [&](int first, bool probing) {
    std::size_t ran = 0;
    for (std::size_t run = 0; run < runs && spent.load() <= most; ++run) {
      if (probed[run] == probing &&
          ran++ % static_cast<std::size_t>(threads) == static_cast<std::size_t>(first)) {
        cut(run);
        spent += work[run];
      }
    }
  };
  OnThreads(threads, [&](int first) { share(first, true); });
  if (static_cast<double>(spent.load()) / static_cast<double>(probes) * static_cast<double>(runs) >
      static_cast<double>(most)) {
    return std::nullopt;
  }
  OnThreads(threads, [&](int first) { share(first, false); });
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
