/*
 * Turns board counts, proven or estimated, into the text that reports how many boards and bytes to
 * expect. AddEstimate merges a sampled estimate into a sizing and picks its form; SizingLine then
 * prints by that form. Proven counts stay exact integers throughout, and only estimates and their
 * bounds pass through long double and Scientific.
 */
#include "count/sizing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Splitting off the binary exponent lets counts beyond double's range through; the mantissa keeps
// double's precision, cut towards zero.
long double ToLongDouble(const mpz_class& count) {
  long exponent = 0;
  const double mantissa = mpz_get_d_2exp(&exponent, count.get_mpz_t());
  return std::ldexp(static_cast<long double>(mantissa), static_cast<int>(exponent));
}

std::string Scientific(long double value, Rounding rounding) {
  if (!std::isfinite(value) || value <= 0) {
    return Scientific(value);
  }
  // Three digits: the value as hundredths of its leading power of ten, rounded as asked.
  constexpr long double Ten = 10;
  constexpr long double Hundred = 100;
  constexpr long double Thousand = 1000;
  int exponent = static_cast<int>(std::floor(std::log10(value)));
  // log10 may come out one off next to a power of ten; the exponent then moves, once at most
  // each way, and a value that rounds to 1.00 of the next power downwards is 9.99 of its own.
  long double digits = 0;
  // The direction of the correction so far; refusing the opposite one keeps the loop from swinging
  // between two exponents. Rounding 9996 up gives 1000 hundredths at exponent 3, then 99.96 at
  // exponent 4, hence 1.00e4; rounding down gives 9.99e3.
  int moved = 0;
  for (;;) {
    digits = value / std::pow(Ten, exponent) * Hundred;
    digits = rounding == Rounding::Down ? std::floor(digits) : std::ceil(digits);
    if (digits >= Thousand && moved >= 0) {
      ++exponent;
      moved = 1;
    } else if (digits < Hundred && moved <= 0) {
      --exponent;
      moved = -1;
    } else {
      digits = std::clamp(digits, Hundred, Thousand - 1);
      break;
    }
  }
  const auto whole = static_cast<long>(digits);
  constexpr long Decimals = 100;
  std::string decimals = std::to_string(whole % Decimals);
  // 105 hundredths leave 5, which must read 1.05, not 1.5.
  if (decimals.size() < 2) {
    decimals.insert(0, 1, '0');
  }
  return std::to_string(whole / Decimals) + "." + decimals + "e" + std::to_string(exponent);
}

std::string Scientific(long double value) {
  constexpr std::size_t Room = 64;
  char text[Room];
  std::snprintf(text, sizeof text, "%.2Le", value);
  std::string shown = text;
  const std::size_t mark = shown.find('e');
  if (mark == std::string::npos) {
    return shown; // inf or nan
  }
  // Reparsing drops the plus sign and padding: 1.50e+07 becomes 1.50e7.
  const long exponent = std::strtol(shown.c_str() + mark + 1, nullptr, 10);
  return shown.substr(0, mark) + "e" + std::to_string(exponent);
}

void AddEstimate(const Estimate& estimate, Sizing& sizing) {
  sizing.form = SizingForm::AtLeast;
  if (estimate.atLeast > sizing.boards) {
    sizing.boards = estimate.atLeast;
  }
  const long double proven = ToLongDouble(sizing.boards);
  // An interval wholly below the proven count is dropped, leaving AtLeast. Otherwise the proven
  // count lifts its lower end: proven 500 with low 300, boards 450, high 900 gives 500, 500, 900.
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
    return sizing.boards.get_str() + " boards, " + mpz_class(sizing.boards * block).get_str() +
           " bytes";
  case SizingForm::AtLeast:
    return "at least " + sizing.boards.get_str() + " boards, at least " +
           mpz_class(sizing.boards * block).get_str() + " bytes";
  case SizingForm::Estimate:
    break;
  }
  const long double bytes = sizing.estimate * static_cast<long double>(blockSize);
  // Rounding the ends outwards keeps the printed interval from being narrower than the computed
  // one.
  return "about " + Scientific(sizing.estimate) + " boards, about " + Scientific(bytes) +
         " bytes (95% between " + Scientific(sizing.low, Rounding::Down) + " and " +
         Scientific(sizing.high, Rounding::Up) + " boards)";
}
