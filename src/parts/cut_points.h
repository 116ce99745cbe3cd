// Cutting a run into parts of about equal boards, at prefixes of the board found the same way
// on every machine.
#pragma once

#include <cstdint>
#include <gmpxx.h>
#include <vector>

#include "estimate/sizing.h"
#include "rules/case.h"
#include "rules/rules.h"
#include "search/range.h"

// The most parts a run can be cut into.
inline constexpr int MostParts = 1'000'000;

// A stretch of the order holding the boards whose first cells are those of a prefix, sized
// exactly or estimated.
struct PrefixSize {
  Placement start;     // the prefix's pieces: its first board in the order
  int cell = 0;        // the cells the prefix fixes, empty or not (a plan cut at its boards: 0)
  bool exact = false;  // count holds the number of boards
  mpz_class count = 0; // exact: the boards; else a proven lower bound on them
  long double estimate = 0; // the boards, exact or estimated
  // Not estimated (no walk of the kind's own reaches below it): count is all that is known.
  bool unsized = false;
};

// The run cut into parts: the prefixes in order, and for each part the index of its first
// prefix (parts + 1 entries, the last one past the end).
struct PartPlan {
  std::vector<PrefixSize> prefixes;
  std::vector<std::size_t> firsts;
  bool atBoards = false; // cut at the run's boards, each part's first board a prefix
};

// Cuts the boards of the puzzle into parts, each about the total
// over parts. A run whose walk ends within a fixed allowance of steps (with walk) is cut at its
// boards, into parts that differ by one board at most; other runs at prefixes. The plan follows
// from the arguments alone: the same on every machine, whatever threads (1 or more) share the
// work. effort scales the work the rounds of cutting may take (1 for the program, less in tests,
// which then plan coarser).
PartPlan PlanParts(const Case& puzzle, int parts, int threads = 2, bool walk = true,
                   double effort = 1.0);

// The stretch of the order that part (1 to the plan's parts) covers.
BoardRange PartRange(const PartPlan& plan, int part);

// What part amounts to: exact when each of its prefixes is; else about the prefixes' estimate
// where each was estimated; else at least what its prefixes proved, with the estimate beside
// it (estimate) to show how far a run has got.
Sizing SizePart(const PartPlan& plan, int part);
