// A run within a walk's reach, cut at its boards.
#pragma once

#include <optional>

#include "parts/cut_points.h"
#include "rules/case.h"
#include "rules/rules.h"

namespace plan {

// Runs whose first prefix is estimated at more than this many boards are not walked.
inline constexpr long double WalkPlanBoards = 2e6L;

// The run cut at its boards: part k starts at board floor((k - 1) * total / parts). Walks the
// run to count it, then again to the last cut to take the boards there. Nothing where the
// walk does not end within its allowance of steps, the same on every machine.
std::optional<PartPlan> WalkPlan(const Case& puzzle, int parts);

} // namespace plan
