// What the dialogue must answer to a stream of reply words, worked out from its rules alone,
// for the random reply test and the dialogue fuzz target to hold the real run to.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogue_texts.h"

namespace model {

using namespace texts;

// What the run must do with a reply stream.
struct Outcome {
  std::string out;
  int status = 0;
  bool searched = false;
  std::int32_t figure = 0, size = 0, target = 0;
};

// A whole number: one optional sign, then decimal digits only, within the 32-bit range.
inline bool Whole(const std::string& word, std::int32_t& value) {
  const std::size_t start = word[0] == '+' || word[0] == '-' ? 1 : 0;
  if (start == word.size() || word.find_first_not_of("0123456789", start) != std::string::npos) {
    return false;
  }
  std::string digits = word.substr(start);
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  const std::string limit = word[0] == '-' ? "2147483648" : "2147483647";
  if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) {
    return false;
  }
  value = static_cast<std::int32_t>(std::stoll(word));
  return true;
}

// The outcome of the words, each a reply as the stream splits them.
inline Outcome Expect(const std::vector<std::string>& words) {
  Outcome o;
  std::size_t at = 0;
  auto next = [&](std::int32_t& value) {
    while (at < words.size()) {
      if (Whole(words[at++], value)) {
        return true;
      }
      o.out += NotWhole;
    }
    o.status = 1;
    return false;
  };
  o.out = Figure;
  if (!next(o.figure)) {
    return o;
  }
  o.out += Size;
  for (;;) {
    if (!next(o.size)) {
      return o;
    }
    if (o.size % 2 != 0) {
      o.out += Odd;
    } else if (o.size > LargestSize || o.size < -LargestSize) {
      o.out += TooBig;
    } else {
      break;
    }
  }
  o.out += Choice;
  std::int32_t choice = 0;
  if (!next(choice)) {
    return o;
  }
  if (o.figure < 1 || o.figure > 5) {
    o.out += NoFigure;
    return o;
  }
  const std::int64_t size = o.size;
  const std::int64_t max = o.figure == 2   ? size * size / 4
                           : o.figure == 4 ? size * size / 2
                           : o.figure == 5 ? 2 * (size - 1)
                                           : size;
  if (choice != 2) {
    o.target = static_cast<std::int32_t>(max);
  } else {
    o.out += Amount;
    if (!next(o.target)) {
      return o;
    }
    while (o.target > max) {
      o.out += TooMany;
      if (!next(o.target)) {
        return o;
      }
    }
  }
  o.searched = true;
  return o;
}

// Standard output is the first prompt, then nothing but the dialogue's own texts.
inline bool OnlyDialogueTexts(const std::string& out) {
  if (out.rfind(Figure, 0) != 0) {
    return false;
  }
  const std::string known[] = {Size, Odd, Choice, Amount, TooMany, NotWhole, TooBig, NoFigure};
  for (std::size_t at = Figure.size(); at < out.size();) {
    std::size_t matched = 0;
    for (const std::string& text : known) {
      if (out.compare(at, text.size(), text) == 0) {
        matched = text.size();
        break;
      }
    }
    if (matched == 0) {
      return false;
    }
    at += matched;
  }
  return true;
}

} // namespace model
