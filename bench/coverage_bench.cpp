// The share of estimated intervals that miss the count, at the program's own effort, over cases
// whose count is known: kings at every target on 8, 10, 12 and 16 (counted over rows), queens
// at the maximum up to 16 (by symmetry) and queens below it where the walk counts them.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "board/board.h"
#include "estimate/estimate.h"

#include "../tests/search_support.h"

namespace {

struct CoverageCase {
  int code;
  int side;
  int target;
};

mpz_class Known(const CoverageCase& c) { return KnownCount(*FindPiece(c.code), c.side, c.target); }

} // namespace

int main() {
  std::vector<CoverageCase> cases;
  for (const int side : {8, 10, 12, 16}) {
    for (int target = 1; target <= side * side / 4; ++target) {
      cases.push_back({2, side, target});
    }
  }
  for (int side = 4; side <= 16; side += 2) {
    cases.push_back({1, side, side});
  }
  for (const auto& [side, from] : {std::pair{8, 4}, std::pair{10, 4}, std::pair{12, 8}}) {
    for (int target = from; target < side; ++target) {
      cases.push_back({1, side, target});
    }
  }
  int intervals = 0;
  int missed = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const CoverageCase& c : cases) {
    const mpz_class known = Known(c);
    const Estimate estimate = EstimateCount({FindPiece(c.code), c.side, c.target});
    if (!estimate.interval) {
      continue;
    }
    ++intervals;
    const long double count = known.get_d();
    if (count < estimate.low || count > estimate.high) {
      ++missed;
      std::printf("  missed: %s %d / %d, count %.4Le, interval %.4Le to %.4Le\n",
                  FindPiece(c.code)->name, c.side, c.target, count, estimate.low, estimate.high);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("coverage: %zu cases, %d with an interval, %d missed (%.1f%%), %zu without an "
              "interval; %.0f s\n",
              cases.size(), intervals, missed, intervals > 0 ? 100.0 * missed / intervals : 0.0,
              cases.size() - static_cast<std::size_t>(intervals), seconds);
  return 0;
}
