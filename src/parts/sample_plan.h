// Cutting a run at the boards that a sample of the estimate's walks lays, where no count
// reaches below a prefix.
#pragma once

#include <gmpxx.h>
#include <optional>

#include "parts/cut_points.h"
#include "rules/case.h"

namespace plan {

// The run cut at the boards of one sample of walks, each part holding as much of the sample's
// weight: its walks decide the board's first cells last, so that they spread where the order
// of boards does. A part's estimate is its weight's share of the run's count (counted, where
// it reaches), or else of the run's estimate; its proven boards, those of the sample. Nothing
// where the kind's walks do not lay boards, or lay too few different ones for the parts.
std::optional<PartPlan> SamplePlan(const Case& puzzle, int parts, int threads, double effort,
                                   const std::optional<mpz_class>& counted);

} // namespace plan
