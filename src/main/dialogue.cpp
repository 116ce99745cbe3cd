#include "main/dialogue.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "rules/rules.h"

namespace {

constexpr char FigurePrompt[] = "enter a figure 1-queen, 2-king, 3-rook , 4-horse or 5-elephant ";
constexpr char SizePrompt[] = "\n enter a size of a board M - even number ";
constexpr char OddSize[] = " you need EVEN number, enter one more time ";
constexpr char ChoicePrompt[] = "\n choose  1- max amount or 2 - your amount of figures ";
constexpr char AmountPrompt[] = "\n enter an amount of figures ";
constexpr char TooMany[] = " too many figures, enter one more time ";
constexpr char NoFigure[] = "NOOOOO";
constexpr char NotWhole[] = " you need a whole number, enter one more time ";

// A reply is one whitespace-separated word: an optional sign and decimal digits
// within the 32-bit range.
bool ParseWhole(const std::string& word, std::int32_t& value) {
  std::size_t digits = (word[0] == '+' || word[0] == '-') ? 1 : 0;
  if (digits == word.size()) {
    return false;
  }
  for (std::size_t i = digits; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') {
      return false;
    }
  }
  errno = 0;
  const long long parsed = std::strtoll(word.c_str(), nullptr, 10);
  if (errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) {
    return false;
  }
  value = static_cast<std::int32_t>(parsed);
  return true;
}

// Reads the next whole number, answering every other word with a re-prompt.
// Returns false when the input ends first.
bool ReadWhole(std::istream& in, std::ostream& out, std::int32_t& value) {
  std::string word;
  while (in >> word) {
    if (ParseWhole(word, value)) {
      return true;
    }
    out << NotWhole;
  }
  return false;
}

bool SizeAccepted(std::int32_t size, std::ostream& out) {
  if (size % 2 != 0) {
    out << OddSize;
    return false;
  }
  if (size > LargestSize || size < -LargestSize) {
    out << " too big a board, the largest size is " << LargestSize << ", enter one more time ";
    return false;
  }
  return true;
}

} // namespace

DialogueEnd Dialogue(std::istream& in, std::ostream& out, int& figure) {
  out << FigurePrompt;
  if (!ReadWhole(in, out, figure)) {
    return DialogueEnd::InputEnded;
  }
  out << SizePrompt;
  do {
    if (!ReadWhole(in, out, M)) {
      return DialogueEnd::InputEnded;
    }
  } while (!SizeAccepted(M, out));
  out << ChoicePrompt;
  std::int32_t choice = 0;
  if (!ReadWhole(in, out, choice)) {
    return DialogueEnd::InputEnded;
  }
  const PieceRow* row = FindPiece(figure);
  if (row == nullptr) {
    out << NoFigure;
    return DialogueEnd::NoSuchFigure;
  }
  const std::int64_t max = row->maximum(M);
  if (choice != 2) {
    N = static_cast<std::int32_t>(max);
    return DialogueEnd::Search;
  }
  out << AmountPrompt;
  if (!ReadWhole(in, out, N)) {
    return DialogueEnd::InputEnded;
  }
  while (N > max) {
    out << TooMany;
    if (!ReadWhole(in, out, N)) {
      return DialogueEnd::InputEnded;
    }
  }
  return DialogueEnd::Search;
}
