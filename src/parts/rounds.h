// The rounds that cut a run's prefixes finer until they fit its parts.
#pragma once

#include <cstdint>
#include <vector>

#include "parts/planner.h"

namespace plan {

// The most work, in cells walked, a plan of parts may take; effort scales it (1 for the
// program).
std::uint64_t PlanningAllowance(int parts, double effort);

// Cuts nodes (the prefixes in order, sized) finer in rounds: those heavier than the mean part
// over a factor that shrinks while work is left are split, heaviest first, as many a round as
// the work left allows at the work a prefix has taken so far. effort scales the work allowed;
// setup is the planner's own, spent what the plan has taken so far, setup included.
void CutInRounds(Planner& planner, std::vector<Node>& nodes, int side, int parts, int threads,
                 double effort, std::uint64_t setup, std::uint64_t spent);

} // namespace plan
