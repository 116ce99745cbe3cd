#include "format/figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double Thousand = 1000;
constexpr double MinuteSeconds = 60;
constexpr double HourSeconds = 60 * MinuteSeconds;
constexpr double DaySeconds = 24 * HourSeconds;
constexpr double DaysInYear = 365;
constexpr double YearSeconds = 365.25 * DaySeconds;
// Past these, whole numbers get too long to read at a glance.
constexpr double PlainYears = 1e6;
// Below these, one and two digits after the point keep three significant digits; rounding
// up to the next decade would give a fourth.
constexpr double TwoDecimalsBelow = 9.995;
constexpr double OneDecimalBelow = 99.95;
constexpr double WholeBelow = 999.5;

// A count of whole units, singular for one: "1 day", "5 days".
std::string Units(double count, const char* one, const char* many) {
  return Printed("%.0f %s", count, count == 1 ? one : many);
}

} // namespace

std::string Counted(const std::string& digits, const char* noun) {
  return digits + ' ' + noun + (digits == "1" ? "" : "s");
}

std::string BoardsWord(unsigned long long boards) {
  return Counted(std::to_string(boards), "board");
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
  const long exponent = std::strtol(shown.c_str() + mark + 1, nullptr, 10);
  return shown.substr(0, mark) + "e" + std::to_string(exponent);
}

std::string ReadableBytes(double bytes) {
  constexpr std::array<const char*, 7> Names{"B", "kB", "MB", "GB", "TB", "PB", "EB"};
  if (bytes < WholeBelow) {
    return Printed("%.0f B", bytes);
  }
  std::size_t unit = 0;
  double value = bytes;
  while (value >= WholeBelow && unit + 1 < Names.size()) {
    value /= Thousand;
    ++unit;
  }
  if (value >= WholeBelow) {
    return Scientific(value) + ' ' + Names[unit];
  }
  const char* format = value < TwoDecimalsBelow  ? "%.2f %s"
                       : value < OneDecimalBelow ? "%.1f %s"
                                                 : "%.0f %s";
  return Printed(format, value, Names[unit]);
}

std::string ReadableSpan(long double span) {
  // Each unit takes the span while it rounds to fewer than one of the next; spans past a
  // double's range are years.
  const double seconds = span < YearSeconds * PlainYears ? static_cast<double>(span) : 0;
  if (seconds == 0 && span > 0) {
    return Scientific(std::round(span / YearSeconds)) + " years";
  }
  if (std::round(seconds) < MinuteSeconds) {
    return Printed("%.0f s", std::round(seconds));
  }
  if (std::round(seconds / MinuteSeconds) < MinuteSeconds) {
    return Printed("%.0f min", std::round(seconds / MinuteSeconds));
  }
  constexpr double HoursInDay = 24;
  if (std::round(seconds / HourSeconds) < HoursInDay) {
    return Printed("%.0f h", std::round(seconds / HourSeconds));
  }
  if (std::round(seconds / DaySeconds) < DaysInYear) {
    return Units(std::round(seconds / DaySeconds), "day", "days");
  }
  const double years = std::round(seconds / YearSeconds);
  return years < PlainYears ? Units(years, "year", "years") : Scientific(years) + " years";
}
