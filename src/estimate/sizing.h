// What a run amounts to, in one of three forms: exact, estimated with an interval, or at least.
#pragma once

#include <gmpxx.h>
#include <string>

#include "estimate/estimate.h"
#include "format/figures.h"

// Exact; an estimate with its 95% interval; an estimate alone, where nothing backs an interval;
// a proven lower bound.
enum class SizingForm { Exact, Estimate, About, AtLeast };

struct Sizing {
  SizingForm form = SizingForm::Exact;
  mpz_class boards = 0;     // the exact count, or a proven lower bound
  long double estimate = 0; // with an estimate: its value and its 95% interval
  long double low = 0;
  long double high = 0;
};

// Takes what an estimate adds to a walk that did not end (sizing.boards, its count): the larger
// proven lower bound, and the interval where the estimate backs one reaching that bound, its low
// end and the estimate raised to it where they stood below.
void AddEstimate(const Estimate& estimate, Sizing& sizing);

// The --count line without its line end: "<boards> boards, <bytes> bytes", all digits;
// "about 2.28e14 boards, about 2.92e17 bytes (95% between 2.25e14 and 2.31e14 boards)", the
// interval rounded outwards;
// "about 1.70e11 boards, about 8.11e13 bytes" (About: no interval);
// or "at least <boards> boards, at least <bytes> bytes".
std::string SizingLine(const Sizing& sizing, std::size_t blockSize);

// A count as a long double, whose range holds every count of a 64 x 64 board.
long double ToLongDouble(const mpz_class& count);
