#include "estimate/estimate_statistics.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The runs' mean plus or minus this many standard errors: Student's t with 15 degrees gives
// 2.131, but the runs' spread is itself a sample and their tail is long; sweeps over cases with
// known counts missed about one in twenty at 2.131 and one in seventy at 2.6.
constexpr long double Spread95 = 2.6L;
constexpr long double ArithmeticSlack = 1e-12L; // relative, far above long double's rounding
constexpr long double LargestShare = 0.25L;     // of the runs' sum, for any one run
constexpr long double LargestLogSpread = 0.35L; // standard deviation of the runs' logarithms
constexpr long double HalvesApart = 3.0L;       // standard errors between the threads' means

} // namespace

void Summarise(const std::vector<long double>& results, Estimate& estimate) {
  const auto count = static_cast<long double>(results.size());
  long double sum = 0;
  long double largest = 0;
  std::array<long double, 2> halves{};
  for (std::size_t i = 0; i < results.size(); ++i) {
    sum += results[i];
    largest = std::max(largest, results[i]);
    halves[i % 2] += results[i] / (count / 2);
  }
  const long double mean = sum / count;
  estimate.boards = mean;
  if (mean == 0 ||
      std::any_of(results.begin(), results.end(), [](long double value) { return value == 0; })) {
    return;
  }
  long double squares = 0;
  long double logSum = 0;
  long double logSquares = 0;
  for (const long double value : results) {
    squares += (value - mean) * (value - mean);
    logSum += std::log(value / mean);
  }
  const long double logMean = logSum / count;
  for (const long double value : results) {
    logSquares += (std::log(value / mean) - logMean) * (std::log(value / mean) - logMean);
  }
  const long double error = std::sqrt(squares / (count - 1) / count);
  const long double logSpread = std::sqrt(logSquares / (count - 1));
  // Each half's standard error, taken from the whole, is error * sqrt(2).
  const long double halvesError = error * std::sqrt(2.0L) * std::sqrt(2.0L);
  const bool agree = std::abs(halves[0] - halves[1]) <= HalvesApart * halvesError;
  if (largest / sum <= LargestShare && logSpread <= LargestLogSpread && agree) {
    estimate.interval = true;
    // Widened by what the walks' long double arithmetic may have lost, so that runs that all
    // agree exactly (rooks) still hold the count.
    estimate.low = std::max(0.0L, mean - Spread95 * error) * (1 - ArithmeticSlack);
    estimate.high = (mean + Spread95 * error) * (1 + ArithmeticSlack);
  }
}
