#include "search/bounds.h"

#include <algorithm>
#include <iterator>

namespace {

int HighestBit(std::uint64_t mask) { return MaskBits - 1 - __builtin_clzll(mask); }

} // namespace

int DiagonalMatching(int side, int from, const DiagonalsHeld& held, int colour,
                     Matching& risingOf) {
  // On one colour, the cells ahead on a falling diagonal x - y = offset are a run at its lower end,
  // and their rising diagonals a run of consecutive ones, low to high. Runs taken from the
  // highest low end down, each given the highest free rising diagonal it meets, make a
  // maximum matching (the greedy choice for runs of consecutive points).
  const int fromRow = from / side;
  const int fromColumn = from % side;
  constexpr int None = -1;
  int firstWithLow[MaskBits];
  int nextWithLow[MaskBits];
  int highOf[MaskBits];
  std::fill(firstWithLow, firstWithLow + side, None);
  std::fill(std::begin(risingOf), std::end(risingOf), Unmatched);
  const int lowest = 1 - side; // x - y and x + y have the same parity
  for (int offset = (lowest & 1) == colour ? lowest : lowest + 1; offset < side; offset += 2) {
    const int falling = (offset + side - 1) / 2;
    if ((held.falling[colour] >> falling & 1U) != 0) {
      continue;
    }
    // The first cell ahead is in row fromRow when the diagonal meets it at fromColumn or later.
    const int first = std::max({0, offset, fromRow - offset >= fromColumn ? fromRow : fromRow + 1});
    const int last = std::min(side - 1, side - 1 + offset);
    if (first > last) {
      continue;
    }
    const int low = (2 * first - offset) / 2;
    highOf[falling] = (2 * last - offset) / 2;
    nextWithLow[falling] = firstWithLow[low];
    firstWithLow[low] = falling;
  }
  std::uint64_t freeRising = ~held.rising[colour];
  int matched = 0;
  for (int low = side - 1; low >= 0; --low) {
    for (int falling = firstWithLow[low]; falling != None; falling = nextWithLow[falling]) {
      const int high = highOf[falling];
      const std::uint64_t upToHigh =
          high == MaskBits - 1 ? ~std::uint64_t{0} : (std::uint64_t{2} << high) - 1;
      const std::uint64_t open = freeRising & upToHigh & (~std::uint64_t{0} << low);
      if (open != 0) {
        const int rising = HighestBit(open);
        freeRising &= ~(std::uint64_t{1} << rising);
        risingOf[falling] = static_cast<std::uint8_t>(rising);
        ++matched;
      }
    }
  }
  return matched;
}

int DiagonalBound(int side, int from, const DiagonalsHeld& held, int colour) {
  Matching risingOf;
  return DiagonalMatching(side, from, held, colour, risingOf);
}
