/*
 * Scrambles a 64-bit value and keeps no state, so equal inputs agree on every thread.
 */
#include "parts/prefix_filler.h"

namespace prefixes {

// Each step is invertible modulo 2^64, so distinct inputs stay distinct; without the addition,
// zero would map to zero.
std::uint64_t Mix(std::uint64_t value) {
  // NOLINTNEXTLINE(readability-magic-numbers)
  value += 0x9e3779b97f4a7c15ULL;
  // NOLINTNEXTLINE(readability-magic-numbers)
  value = (value ^ (value >> 30U)) * 0xbf58476d1ce4e5b9ULL;
  // NOLINTNEXTLINE(readability-magic-numbers)
  value = (value ^ (value >> 27U)) * 0x94d049bb133111ebULL;
  // NOLINTNEXTLINE(readability-magic-numbers)
  return value ^ (value >> 31U);
}

} // namespace prefixes
