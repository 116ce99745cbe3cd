// The counts of the boards that complete a prefix, as the row transfers keep them.
#pragma once

#include <cstdint>
#include <gmpxx.h>
#include <optional>
#include <vector>

#include "count/count.h"

// The completions' counts, in a number wide enough for them.
class RowCompletions::Table {
public:
  virtual ~Table() = default;
  Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  Table(Table&&) = delete;
  Table& operator=(Table&&) = delete;
  // The boards below the prefix; work, when given, takes what the count took: the ways to fill
  // the row the prefix ends in that it tried (1 at the start of a row).
  virtual mpz_class Below(const std::vector<int>& pieces, int cell, std::size_t* work) const = 0;
  mpz_class Below(const std::vector<int>& pieces, int cell) const {
    return Below(pieces, cell, nullptr);
  }
};

// Where a prefix of pieces (ascending cells) that ends at cell stops on a board of side side: the
// row and column of cell; nothing where no board of target pieces has the prefix (more pieces
// than the target, a cell off the board).
struct PrefixEnd {
  int x;
  int y;
};
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
inline std::optional<PrefixEnd> EndOf(const std::vector<int>& pieces, int cell, int side,
                                      int target) {
  if (static_cast<int>(pieces.size()) > target || cell < 0 || cell > side * side) {
    return std::nullopt;
  }
  return PrefixEnd{cell / side, cell % side};
}

// Counts are kept in 128 bits while they fit, and redone in GMP where one does not.
__extension__ using Wide = unsigned __int128;

// Adds addend to sum; false when the sum does not fit.
inline bool AddTo(Wide& sum, const Wide& addend) {
  return !__builtin_add_overflow(sum, addend, &sum);
}
inline bool AddTo(mpz_class& sum, const mpz_class& addend) {
  sum += addend;
  return true;
}
inline mpz_class ToMpz(const Wide& value) {
  constexpr int Half = 64;
  mpz_class high(static_cast<unsigned long>(value >> Half));
  mpz_class low(static_cast<unsigned long>(static_cast<std::uint64_t>(value)));
  return (high << Half) + low;
}
inline mpz_class ToMpz(const mpz_class& value) { return value; }
