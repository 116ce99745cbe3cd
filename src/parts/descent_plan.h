// A run whose every prefix is counted, cut where each part's share of its boards begins.
#pragma once

#include <cstdint>
#include <gmpxx.h>
#include <optional>

#include "parts/cut_points.h"
#include "parts/planner.h"

namespace plan {

// Part k's boards start within the mean part over this of the board that floor((k - 1) total /
// parts) boards come before.
inline constexpr long DescentSlack = 256;

// The run's boards (total, counted by planner below any prefix) cut into parts, each cut found by
// descending from the empty board a piece at a time: the boards whose next piece stands further
// on come first, so the next piece's cell is the last whose count of boards from it on exceeds
// the boards still to pass, found by counts at cells a doubling step apart and then halving.
// A descent stops once the boards it still has to pass, or those of the prefix it is at, are
// within the slack: the cut is at the prefix. Every part is counted exactly. Nothing where the
// descents would take more than most cells of work; the same on every machine, whatever
// threads share the cuts.
std::optional<PartPlan> DescentPlan(const Planner& planner, const mpz_class& total, int cells,
                                    int parts, int threads, std::uint64_t most);

} // namespace plan
