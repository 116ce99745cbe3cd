// The set bits of a mask, inline: without -mpopcnt the builtin is a library call, and the walks
// count masks at every step.
#pragma once

#include <cstdint>

inline int PopCount(std::uint64_t mask) {
  constexpr std::uint64_t Pairs = 0x5555555555555555ULL;
  constexpr std::uint64_t Quads = 0x3333333333333333ULL;
  constexpr std::uint64_t Bytes = 0x0f0f0f0f0f0f0f0fULL;
  constexpr std::uint64_t Ones = 0x0101010101010101ULL;
  constexpr int TopByte = 56;
  mask -= (mask >> 1) & Pairs;
  mask = (mask & Quads) + ((mask >> 2) & Quads);
  mask = (mask + (mask >> 4)) & Bytes;
  return static_cast<int>((mask * Ones) >> TopByte);
}
