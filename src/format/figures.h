// Figures as people read them: counts in three significant digits, bytes and spans of time in
// their units.
#pragma once

#include <array>
#include <cstdio>
#include <string>

// printf's format filled in, for one short figure.
template <typename... Args> std::string Printed(const char* format, Args... args) {
  constexpr std::size_t Room = 64; // far more than any one figure
  std::array<char, Room> text{};
  std::snprintf(text.data(), text.size(), format, args...);
  return text.data();
}

// A whole count with its noun, singular for one: "1 board", "40320 boards", "1 byte".
std::string Counted(const std::string& digits, const char* noun);
std::string BoardsWord(unsigned long long boards);

// A count in three significant digits, e-notation without a plus or leading zeros: 2.28e14.
std::string Scientific(long double value);

// The same rounded down or up, so that an interval printed in three digits still holds what
// the unrounded one holds; a value just below a power of ten rounds down to 9.99 of the power
// below, never up to 1.00 of its own.
enum class Rounding { Down, Up };
std::string Scientific(long double value, Rounding rounding);

// Bytes in decimal units with three significant digits: "36 B", "1.50 kB", "862 MB".
std::string ReadableBytes(double bytes);

// A span of seconds in the unit people read it in: "4 s", "12 min", "3 h", "5 days",
// "31 years", "1.23e9 years".
std::string ReadableSpan(long double span);
