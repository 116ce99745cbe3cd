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

// Descents may take this many cells of work a part where that is more than the plan's
// allowance: each part is a descent of its own, so a million parts take a million (rooks 64 x 64:
// about 1,700 cells a part; kings 16 x 16 with 40 and elephants 64 x 64 at the maximum about
// 46,000).
inline constexpr std::uint64_t DescentCellsAPart = 65'536;

// The most work, in cells, the descents of a plan of parts may take; effort scales it (1 for
// the program).
std::uint64_t DescentAllowance(int parts, double effort);

// The run's boards (total, counted by planner below any prefix) cut into parts, each cut found by
// descending from the empty board a piece at a time: the boards whose next piece stands further
// on come first, so the next piece's cell is the last whose count of boards from it on exceeds
// the boards still to pass, found by counts at cells a doubling step apart and then halving.
// A descent stops once the boards it still has to pass, or those of the prefix it is at, are
// within the slack: the cut is at the prefix. Every part is counted exactly. Nothing where the
// descents would take more than most cells of work, as a few runs of cuts spread over the order
// foretell or as they go; the same on every machine, whatever threads share the cuts.
std::optional<PartPlan> DescentPlan(const Planner& planner, const mpz_class& total, int cells,
                                    int parts, int threads, std::uint64_t most);

} // namespace plan
