// Sizing a run that no exact method counts in time: an estimate from random walks down the
// search tree, with a 95% interval where the samples back one, and a proven lower bound.
#pragma once

#include <atomic>
#include <gmpxx.h>
#include <optional>
#include <vector>

#include "count/count.h"
#include "rules/case.h"
#include "rules/rules.h"

// Counts reach about 1e1232 (horses on 64 x 64), past a double's range: long double holds them.
struct Estimate {
  long double boards = 0; // the estimate of the number of boards
  bool interval = false;  // the samples back the interval below
  long double low = 0;    // the 95% interval, when backed
  long double high = 0;
  mpz_class atLeast = 0; // a proven lower bound on the number of boards
};

// Estimates the boards of the puzzle's side with exactly its target of pieces, none attacked, in
// about a second on two threads (half that on four). The same case gives the same result every
// time, on any number of threads. Reads none of the process-wide board values, so it can run
// beside a search. stop, when given, ends the estimate early once set; its result is then of
// no use.
Estimate EstimateCount(const Case& puzzle, const std::atomic<bool>* stop = nullptr,
                       int threads = CountThreads);

// The same with the work scaled by effort (1 for the program, less in tests).
Estimate EstimateCount(const Case& puzzle, double effort, const std::atomic<bool>* stop = nullptr,
                       int threads = CountThreads);
