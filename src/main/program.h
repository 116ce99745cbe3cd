// The whole run: reset the solution file, hold the dialogue, search and write (or count).
#pragma once

#include <atomic>
#include <chrono>
#include <istream>
#include <optional>
#include <ostream>

#include "count/count.h"
#include "count/estimate.h"

#include "main/options.h"
#include "search/search.h"

using SearchFunction = bool (*)(const PieceRow& row, const std::function<bool()>& emit,
                                std::uint64_t* visited);

// How --count sizes a run: an exact method where one applies, else the walk for as long as
// walkFor allows, else an estimate. The tests swap these (nullptr: the step is left out).
struct Counting {
  std::optional<mpz_class> (*exact)(const PieceRow& row, int side, int target) = CountExactly;
  // stop, when given, ends the estimate early once set; its result is then of no use.
  Estimate (*estimate)(const PieceRow& row, int side, int target,
                       const std::atomic<bool>* stop) = EstimateCount;
  // The walk goes alone for walkAlone, long enough for the walks that end at once, then beside
  // the estimate up to walkFor in all, short enough to leave the estimate its second.
  static constexpr std::chrono::milliseconds WalkAloneFor{50};
  static constexpr std::chrono::milliseconds WalkForAtMost{200};
  std::chrono::milliseconds walkAlone = WalkAloneFor;
  std::chrono::milliseconds walkFor = WalkForAtMost;
};

// Returns the exit status: 0 for a completed dialogue and file, 1 when the input ended
// early or the solution file could not be written (one line on err says which). The
// search to run can be swapped, so that the dialogue's paths are testable on their own.
// With options.count the solution file is left alone and a line on out gives the boards and
// bytes the run would write; with options.progress err shows how far the search has got and,
// once counting says, what share of the run that is.
int RunProgram(std::istream& in, std::ostream& out, std::ostream& err,
               SearchFunction search = Search, const RunOptions& options = {},
               const Counting& counting = {});
