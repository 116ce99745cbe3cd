// What still fits on the cells ahead of a walk: the counts that cut its branches.
#pragma once

#include <cstdint>

// Where the lines of placed pieces cross a row (bit y for column y): lines that go straight
// down, one column right a row and one column left a row. In the row t rows further down they
// cross column, falling << t and rising >> t.
struct Lines {
  std::uint64_t column;
  std::uint64_t falling;
  std::uint64_t rising;
};

// Whether need more pieces, one a row at most, might still fit on the rows rows from the one
// that lines crosses, whose cells are full (a side of 1 to 64). False only when fewer rows,
// or, for a kind that holds one piece a column at most (oneAColumn), fewer columns, keep a
// cell that no line crosses than need.
inline bool RowsMayHold(const Lines& lines, std::uint64_t full, int rows, int need,
                        bool oneAColumn) {
  if (need <= 0) {
    return true;
  }
  // Rows that may stay empty; one more without a free cell and the rows cannot take need.
  int spare = rows - need;
  std::uint64_t columns = 0;
  const std::uint64_t open = full & ~lines.column;
  std::uint64_t falling = lines.falling;
  std::uint64_t rising = lines.rising;
  for (int t = 0; t < rows; ++t, falling <<= 1, rising >>= 1) {
    const std::uint64_t cells = open & ~(falling | rising);
    if (cells == 0 && --spare < 0) {
      return false;
    }
    columns |= cells;
  }
  // Every open column still reachable settles it without counting them.
  return spare >= 0 && (!oneAColumn || columns == open || __builtin_popcountll(columns) >= need);
}

// The diagonals that placed pieces hold, per colour (x + y) % 2: the falling diagonal of
// (x, y) is bit (x - y + side - 1) / 2 of falling, the rising one bit (x + y) / 2 of rising.
struct DiagonalsHeld {
  std::uint64_t falling[2];
  std::uint64_t rising[2];
};

// No rising diagonal in a matching.
inline constexpr std::uint8_t Unmatched = 0xFF;

// The most pieces that attack along the two diagonals and nowhere else still fit on the cells
// of one colour, of index from onwards (x * side + y) and with both diagonals free, on a
// board of side 1 to 64: the size of a maximum matching of those cells' falling diagonals to
// their rising ones. risingOf[f] receives the match of falling diagonal f (64 entries), and the
// matching favours cells far ahead.
int DiagonalMatching(int side, int from, const DiagonalsHeld& held, int colour,
                     std::uint8_t* risingOf);

// The size of that matching alone.
int DiagonalBound(int side, int from, const DiagonalsHeld& held, int colour);
