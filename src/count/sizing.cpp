#include "count/sizing.h"

#include <cstdio>
#include <cstdlib>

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
  return "about " + Scientific(sizing.estimate) + " boards, about " + Scientific(bytes) +
         " bytes (95% between " + Scientific(sizing.low) + " and " + Scientific(sizing.high) +
         " boards)";
}
