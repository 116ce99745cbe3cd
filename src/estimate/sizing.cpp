/*
 * Merges a random-walk estimate into a sizing and prints the result as one line. Exact counts and
 * proven bounds stay in GMP integers and print in full; estimates are long doubles printed in
 * scientific form.
 */
#include "estimate/sizing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

long double ToLongDouble(const mpz_class& count) {
  long exponent = 0;
  // The mantissa is truncated to a double below 1 with its exponent kept apart, so a count too
  // large for a double still converts, and never rounds up.
  const double mantissa = mpz_get_d_2exp(&exponent, count.get_mpz_t());
  return std::ldexp(static_cast<long double>(mantissa), static_cast<int>(exponent));
}

void AddEstimate(const Estimate& estimate, Sizing& sizing) {
  sizing.form = SizingForm::AtLeast;
  if (estimate.atLeast > sizing.boards) {
    sizing.boards = estimate.atLeast;
  }
  const long double proven = ToLongDouble(sizing.boards);
  // A bound above the interval's high end contradicts it, so the form stays AtLeast. With 100
  // boards proven, estimate 90 and interval 80 to 150, low and estimate both become 100.
  if (estimate.interval && proven <= estimate.high) {
    sizing.form = SizingForm::Estimate;
    sizing.low = std::max(estimate.low, proven);
    sizing.estimate = std::max(estimate.boards, sizing.low);
    sizing.high = estimate.high;
  }
}

std::string SizingLine(const Sizing& sizing, std::size_t blockSize) {
  const auto block = static_cast<unsigned long>(blockSize);
  switch (sizing.form) {
  case SizingForm::Exact:
    return Counted(sizing.boards.get_str(), "board") + ", " +
           Counted(mpz_class(sizing.boards * block).get_str(), "byte");
  case SizingForm::AtLeast:
    return "at least " + Counted(sizing.boards.get_str(), "board") + ", at least " +
           Counted(mpz_class(sizing.boards * block).get_str(), "byte");
  case SizingForm::About: {
    // No interval is read here, but the figure still never falls below the proven count.
    const long double boards = std::max(sizing.estimate, ToLongDouble(sizing.boards));
    return "about " + Scientific(boards) + " boards, about " +
           Scientific(boards * static_cast<long double>(blockSize)) + " bytes";
  }
  case SizingForm::Estimate:
    break;
  }
  const long double bytes = sizing.estimate * static_cast<long double>(blockSize);
  return "about " + Scientific(sizing.estimate) + " boards, about " + Scientific(bytes) +
         " bytes (95% between " + Scientific(sizing.low, Rounding::Down) + " and " +
         Scientific(sizing.high, Rounding::Up) + " boards)";
}
