#include "parts/walk_plan.h"

#include "search/search.h"

namespace plan {

namespace {

// The steps a walk may take to cut a run at its boards, weighed by AllowanceFor: twice over,
// about half a second at most.
constexpr std::uint64_t WalkPlanSteps = 12'000'000;

} // namespace

std::optional<PartPlan> WalkPlan(const Case& puzzle, int parts) {
  const PieceRow& kind = *puzzle.kind;
  SearchLimits limits;
  limits.allowance = AllowanceFor(kind, WalkPlanSteps);
  std::uint64_t total = 0;
  const bool whole = Walk(puzzle, {}, limits, [&total](const Board& /*board*/) {
    ++total;
    return true;
  });
  std::optional<PartPlan> plan;
  constexpr unsigned TotalBits = 40;
  if (whole && total >> TotalBits == 0) {
    plan.emplace();
    plan->atBoards = true;
    // total is below 2^TotalBits (the walk takes a step a board at least), parts below 2^20.
    const auto cut = [&](int part) {
      return total * static_cast<std::uint64_t>(part) / static_cast<std::uint64_t>(parts);
    };
    // The distinct cuts, each a prefix reaching to the next.
    std::vector<std::uint64_t> starts;
    plan->firsts.assign(static_cast<std::size_t>(parts) + 1, 0);
    for (int part = 0; part < parts; ++part) {
      const std::uint64_t first = cut(part);
      if (starts.empty() || starts.back() != first) {
        starts.push_back(first);
      }
      plan->firsts[static_cast<std::size_t>(part)] = starts.size() - 1;
    }
    plan->firsts.back() = starts.size();
    plan->prefixes.resize(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
      PrefixSize& size = plan->prefixes[i];
      size.exact = true;
      size.count =
          static_cast<unsigned long>((i + 1 < starts.size() ? starts[i + 1] : total) - starts[i]);
      size.estimate = ToLongDouble(size.count);
    }
    // The boards at the cuts; the first cut stays open (an empty placement comes first).
    std::uint64_t index = 0;
    std::size_t next = 1;
    if (next < starts.size()) {
      Walk(puzzle, {}, limits, [&](const Board& board) {
        if (index++ == starts[next]) {
          plan->prefixes[next].start = PlacementOf(board);
          return ++next < starts.size();
        }
        return true;
      });
    }
  }
  return plan;
}

} // namespace plan
