#include "parts/cut_points.h"

#include <cmath>
#include <optional>

#include "parts/descent_plan.h"
#include "parts/planner.h"
#include "parts/rounds.h"
#include "parts/sample_plan.h"
#include "parts/walk_plan.h"

namespace {

// The plan of the prefixes in nodes: each cut at the prefix whose boards before it come nearest
// to its share of the total, and where there are as many prefixes as parts, each part one
// prefix on at least from the last: a prefix estimated past several parts' shares (queens' walks
// put a few heavy estimates among light ones) would otherwise leave the parts around it empty.
PartPlan CutAtPrefixes(std::vector<plan::Node>& nodes, int parts) {
  PartPlan plan;
  plan.prefixes.reserve(nodes.size());
  for (plan::Node& node : nodes) {
    node.size.start = node.pieces;
    node.size.cell = node.cell;
    plan.prefixes.push_back(std::move(node.size));
  }
  const long double total = plan::Total(nodes);
  plan.firsts.assign(static_cast<std::size_t>(parts) + 1, 0);
  plan.firsts.back() = plan.prefixes.size();
  // NOLINTNEXTLINE(readability-identifier-length)
  std::size_t at = 0;
  long double before = 0;
  const std::size_t count = plan.prefixes.size();
  const bool each = count >= static_cast<std::size_t>(parts);
  for (int part = 1; part < parts; ++part) {
    const long double share = total * part / parts;
    const std::size_t least = each ? plan.firsts[static_cast<std::size_t>(part) - 1] + 1 : 0;
    const std::size_t most = each ? count - static_cast<std::size_t>(parts - part) : count;
    while (at < most && (at < least || std::fabs(before + plan.prefixes[at].estimate - share) <=
                                           std::fabs(before - share))) {
      before += plan.prefixes[at].estimate;
      ++at;
    }
    plan.firsts[static_cast<std::size_t>(part)] = at;
  }
  return plan;
}

} // namespace

PartPlan PlanParts(const Case& puzzle, int parts, int threads, bool walk, double effort) {
  const int side = puzzle.side;
  const int target = puzzle.target;
  threads = std::max(1, threads);
  std::vector<plan::Node> nodes(1);
  if (side <= 0 || target <= 0) {
    // The empty board alone, or nothing.
    nodes[0].size.exact = true;
    nodes[0].size.count = target == 0 ? 1 : 0;
    nodes[0].size.estimate = target == 0 ? 1 : 0;
    nodes[0].whole = true;
    return CutAtPrefixes(nodes, parts);
  }
  plan::Planner planner(puzzle);
  // The planner's own setup counts against the work allowed, not as work a prefix takes.
  const std::uint64_t setup = planner.Setup();
  const std::uint64_t spent = setup + planner.SizeAll(nodes, threads);
  // A run the walk may reach is cut at its boards, unless every prefix is counted: those
  // prefixes cut as evenly, for less. A run sized far past the walk's reach is not tried; one
  // not sized is (an estimate of 0 is no estimate: every walk missed the boards, as walks do
  // where few boards lie in a vast tree, which the walk's allowance bounds).
  const PrefixSize& run = nodes[0].size;
  if (walk && !planner.CountsEveryPrefix() && (run.exact || run.estimate <= plan::WalkPlanBoards)) {
    if (std::optional<PartPlan> plan = plan::WalkPlan(puzzle, parts)) {
      return std::move(*plan);
    }
  }
  // Where every prefix is counted, each cut is found by descending to its share of the boards.
  if (planner.CountsEveryPrefix()) {
    const std::uint64_t most = plan::DescentAllowance(parts, effort);
    if (std::optional<PartPlan> plan = plan::DescentPlan(
            planner, run.count, side * side, parts, threads, most > spent ? most - spent : 0)) {
      return std::move(*plan);
    }
  }
  // Where no count reaches below a prefix, the boards of one sample of the kind's walks cut
  // the run: estimates of the prefixes a split makes, each from walks of its own, err too far
  // apart on large boards.
  if (!planner.CountsEveryPrefix() && !run.exact) {
    if (std::optional<PartPlan> plan =
            plan::SamplePlan(puzzle, parts, threads, effort, planner.RunCount(threads))) {
      return std::move(*plan);
    }
  }
  plan::CutInRounds(planner, nodes, side, parts, threads, effort, setup, spent);
  planner.Resize(nodes, threads);
  return CutAtPrefixes(nodes, parts);
}

BoardRange PartRange(const PartPlan& plan, int part) {
  const std::size_t first = plan.firsts[static_cast<std::size_t>(part) - 1];
  const std::size_t end = plan.firsts[static_cast<std::size_t>(part)];
  if (first == end) {
    return {Placement{}, Placement{}};
  }
  BoardRange range;
  if (first > 0) {
    range.from = plan.prefixes[first].start;
  }
  if (end < plan.prefixes.size()) {
    range.to = plan.prefixes[end].start;
  }
  return range;
}

Sizing SizePart(const PartPlan& plan, int part) {
  Sizing sizing;
  bool exact = true;
  bool unsized = false;
  for (std::size_t i = plan.firsts[static_cast<std::size_t>(part) - 1];
       i < plan.firsts[static_cast<std::size_t>(part)]; ++i) {
    const PrefixSize& size = plan.prefixes[i];
    exact = exact && size.exact;
    unsized = unsized || (!size.exact && size.unsized);
    sizing.boards += size.count;
    sizing.estimate += size.estimate;
  }
  // The walks' spread, on runs whose parts were counted, understates how far their mean falls
  // from the count (a few rare walks carry most boards): it backs no interval, so an estimated
  // part is sized by its estimate alone, and only by the boards counted where none was made.
  sizing.form = exact                             ? SizingForm::Exact
                : !unsized && sizing.estimate > 0 ? SizingForm::About
                                                  : SizingForm::AtLeast;
  return sizing;
}
