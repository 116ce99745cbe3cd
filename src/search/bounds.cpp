#include "search/bounds.h"

#include <algorithm>

namespace {

int HighestBit(std::uint64_t mask) { return 63 - __builtin_clzll(mask); }

} // namespace

int DiagonalMatching(int side, int from, const DiagonalsHeld& held, int colour,
                     std::uint8_t* risingOf) {
  // On one colour, the cells ahead on a falling diagonal x - y = d are a run at its lower end,
  // and their rising diagonals a run of consecutive ones, low to high. Runs taken from the
  // highest low end down, each given the highest free rising diagonal it meets, make a
  // maximum matching (the greedy choice for runs of consecutive points).
  const int fromRow = from / side;
  const int fromColumn = from % side;
  constexpr int None = -1;
  int firstWithLow[64];
  int nextWithLow[64];
  int highOf[64];
  std::fill(firstWithLow, firstWithLow + side, None);
  for (int f = 0; f < 64; ++f) {
    risingOf[f] = Unmatched;
  }
  const int lowest = 1 - side; // x - y and x + y have the same parity
  for (int d = (lowest & 1) == colour ? lowest : lowest + 1; d < side; d += 2) {
    const int f = (d + side - 1) / 2;
    if ((held.falling[colour] >> f & 1U) != 0) {
      continue;
    }
    // The first cell ahead is in row fromRow when the diagonal meets it at fromColumn or later.
    const int first = std::max({0, d, fromRow - d >= fromColumn ? fromRow : fromRow + 1});
    const int last = std::min(side - 1, side - 1 + d);
    if (first > last) {
      continue;
    }
    const int low = (2 * first - d) / 2;
    highOf[f] = (2 * last - d) / 2;
    nextWithLow[f] = firstWithLow[low];
    firstWithLow[low] = f;
  }
  std::uint64_t freeRising = ~held.rising[colour];
  int matched = 0;
  for (int low = side - 1; low >= 0; --low) {
    for (int f = firstWithLow[low]; f != None; f = nextWithLow[f]) {
      const int high = highOf[f];
      const std::uint64_t upToHigh =
          high == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << high) - 1;
      const std::uint64_t open = freeRising & upToHigh & (~std::uint64_t{0} << low);
      if (open != 0) {
        const int rising = HighestBit(open);
        freeRising &= ~(std::uint64_t{1} << rising);
        risingOf[f] = static_cast<std::uint8_t>(rising);
        ++matched;
      }
    }
  }
  return matched;
}

int DiagonalBound(int side, int from, const DiagonalsHeld& held, int colour) {
  std::uint8_t risingOf[64];
  return DiagonalMatching(side, from, held, colour, risingOf);
}
