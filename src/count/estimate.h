// Sizing a run that no exact method counts in time: an estimate from random walks down the
// search tree, with a 95% interval where the samples back one, and a proven lower bound.
#pragma once

#include <gmpxx.h>

#include "rules/rules.h"

struct Estimate {
  double boards = 0;      // the estimate of the number of boards
  bool interval = false;  // the samples back the interval below
  double low = 0;         // the 95% interval, when backed
  double high = 0;
  mpz_class atLeast = 0;  // a proven lower bound on the number of boards
};

// Estimates the boards of side with exactly target pieces of row's kind, none attacked, in
// about a second on two threads. The same case gives the same result every time. Reads none
// of the process-wide board values, so it can run beside a search.
Estimate EstimateCount(const PieceRow& row, int side, int target);
