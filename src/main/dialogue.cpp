#include "main/dialogue.h"

#include <array>
#include <charconv>
#include <locale>
#include <system_error>

#include "board/chess_board.h"
#include "rules/rules.h"
#include "search/bounds.h"

// The walks keep a row, or one colour's diagonals, in one mask word.
static_assert(LargestSize <= MaskBits, "the largest side must fit the walks' masks");

namespace {

constexpr char FigurePrompt[] = "enter a figure 1-queen, 2-king, 3-rook , 4-horse or 5-elephant ";
constexpr char SizePrompt[] = "\n enter a size of a board M - even number ";
constexpr char OddSize[] = " you need EVEN number, enter one more time ";
constexpr char ChoicePrompt[] = "\n choose  1- max amount or 2 - your amount of figures ";
constexpr char AmountPrompt[] = "\n enter an amount of figures ";
constexpr char TooMany[] = " too many figures, enter one more time ";
constexpr char NoFigure[] = "NOOOOO";
constexpr char NotWhole[] = " you need a whole number, enter one more time ";

// The longest reply that can be a 32-bit number once a run of leading zeros is cut to one:
// a sign, one zero and ten digits ("-02147483648").
constexpr std::size_t LongestWhole = 12;

// A reply is one white-space-separated word: an optional sign and decimal digits within the
// 32-bit range. The word is judged as it is read and never kept whole: leading zeros are kept
// as one, and a word longer than LongestWhole after that is read on to its end and refused.
enum class Word { Whole, NotWhole, None };

// Reads the next word; sets value when it is Whole. None when the input ends before a word.
Word ReadWord(std::istream& in, std::int32_t& value) {
  // Flushes the prompt (out is tied to in) and skips the white space before the word.
  const std::istream::sentry sentry(in);
  if (!sentry) {
    return Word::None;
  }
  using Traits = std::istream::traits_type;
  const auto& ctype = std::use_facet<std::ctype<char>>(in.getloc());
  std::streambuf& buffer = *in.rdbuf();
  std::array<char, LongestWhole> kept{};
  std::size_t length = 0;
  bool overlong = false;
  for (Traits::int_type next = buffer.sgetc();; next = buffer.snextc()) {
    if (Traits::eq_int_type(next, Traits::eof())) {
      in.setstate(std::ios::eofbit);
      break;
    }
    const char character = Traits::to_char_type(next);
    if (ctype.is(std::ctype_base::space, character)) {
      break;
    }
    const std::size_t sign = kept[0] == '+' || kept[0] == '-' ? 1 : 0;
    if (overlong || (character == '0' && length == sign + 1 && kept[sign] == '0')) {
      continue;
    }
    if (length == kept.size()) {
      overlong = true;
      continue;
    }
    kept[length++] = character;
  }
  // from_chars takes a minus sign but no plus, so a plus is dropped here; what follows it
  // must not be a second sign.
  const char* first = kept.data();
  const char* const last = kept.data() + length;
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') {
      return Word::NotWhole;
    }
  }
  std::int32_t parsed = 0;
  const std::from_chars_result result = std::from_chars(first, last, parsed);
  if (overlong || result.ec != std::errc() || result.ptr != last) {
    return Word::NotWhole;
  }
  value = parsed;
  return Word::Whole;
}

// Reads the next whole number, answering every other word with a re-prompt.
// Returns false when the input ends first.
bool ReadWhole(std::istream& in, std::ostream& out, std::int32_t& value) {
  for (;;) {
    switch (ReadWord(in, value)) {
    case Word::Whole:
      return true;
    case Word::NotWhole:
      out << NotWhole;
      break;
    case Word::None:
      return false;
    }
  }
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

DialogueEnd Dialogue(std::istream& in, std::ostream& out, Case& puzzle) {
  int figure = 0;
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
  const PieceRow* kind = FindPiece(figure);
  if (kind == nullptr) {
    out << NoFigure;
    puzzle = {nullptr, M, N};
    return DialogueEnd::NoSuchFigure;
  }
  const std::int64_t max = kind->maximum(M);
  if (choice != 2) {
    N = static_cast<std::int32_t>(max);
    puzzle = {kind, M, N};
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
  puzzle = {kind, M, N};
  return DialogueEnd::Search;
}
