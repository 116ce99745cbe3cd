// The whole run: reset the solution file, hold the dialogue, search and write (or count).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>

#include "count/count.h"
#include "estimate/estimate.h"

#include "main/options.h"
#include "search/search.h"

// How --count sizes a run: an exact method where one applies, else the walk up to walkSteps
// steps, else an estimate. The tests swap these (nullptr: the step is left out).
struct Counting {
  // stop, when given, ends the count or estimate early once set; its result is then of no use.
  // Each runs on threads threads, with a result that does not depend on their number.
  std::optional<mpz_class> (*exact)(const Case& puzzle, const std::atomic<bool>* stop,
                                    int threads) = CountExactly;
  Estimate (*estimate)(const Case& puzzle, const std::atomic<bool>* stop,
                       int threads) = EstimateCount;
  // The walk's allowance is in steps, so that whether it ends, and where, is the same on any
  // machine: about 0.2 s on the 2-core machine. The estimate starts beside it once it has gone
  // alone for walkAlone, long enough for the walks that end at once; when the estimate starts
  // changes the time taken, never the line.
  static constexpr std::uint64_t WalkStepsAtMost = 5000000;
  static constexpr std::chrono::milliseconds WalkAloneFor{50};
  std::uint64_t walkSteps = WalkStepsAtMost;
  std::chrono::milliseconds walkAlone = WalkAloneFor;
};

// Returns the exit status: 0 for a completed dialogue and file, 1 when the input ended
// early, the solution file could not be written or out could not take the count line or the
// dialogue (one line on err says which). The
// search to run can be swapped, so that the dialogue's paths are testable on their own.
// With given.count the solution file is left alone and a line on out gives the boards and
// bytes the run would write; with given.progress err shows how far the search has got and,
// once counting says, what share of the run that is.
int RunProgram(std::istream& in, std::ostream& out, std::ostream& err, WalkFunction search = Walk,
               const RunOptions& given = {}, const Counting& counting = {});
