// What still fits on the cells ahead of a walk: the counts that cut its branches.
#pragma once

#include <array>
#include <cstdint>

#include "board/limits.h"

// Where the lines of placed pieces cross a row (bit y for column y): lines that go straight
// down, one column right a row and one column left a row. In the row t rows further down they
// cross column, falling << t and rising >> t.
struct Lines {
  std::uint64_t column;
  std::uint64_t falling;
  std::uint64_t rising;
};

// The rows from the one that lines crosses to the bottom: their number and the mask of all the
// cells of a row (a side of 1 to 64).
struct RowsBelow {
  std::uint64_t full;
  int count;
};

// Whether need more pieces, one a row at most, might still fit on those rows. False only when
// fewer rows, or, for a kind that holds one piece a column at most (oneAColumn), fewer
// columns, keep a cell that no line crosses than need.
inline bool RowsMayHold(const Lines& lines, const RowsBelow& below, int need, bool oneAColumn) {
  const int rows = below.count;
  if (need <= 0) {
    return true;
  }
  // Rows that may stay empty; one more without a free cell and the rows cannot take need.
  int spare = rows - need;
  std::uint64_t columns = 0;
  const std::uint64_t open = below.full & ~lines.column;
  std::uint64_t falling = lines.falling;
  std::uint64_t rising = lines.rising;
  for (int row = 0; row < rows; ++row, falling <<= 1, rising >>= 1) {
    const std::uint64_t cells = open & ~(falling | rising);
    if (cells == 0 && --spare < 0) {
      return false;
    }
    columns |= cells;
  }
  // Every open column still reachable settles it without counting them.
  return spare >= 0 && (!oneAColumn || columns == open || __builtin_popcountll(columns) >= need);
}

// The diagonals of (x, y) on a board of side, numbered within its colour (x + y) % 2: the
// falling one (x - y + side - 1) / 2, the rising one (x + y) / 2.
inline int FallingOf(int side, int x, int y) { return (x - y + side - 1) / 2; }
inline int RisingOf(int x, int y) { return (x + y) / 2; }

// The diagonals that placed pieces hold, per colour: bit FallingOf of falling, RisingOf of
// rising.
struct DiagonalsHeld {
  std::uint64_t falling[2];
  std::uint64_t rising[2];
};

// Holds the diagonals of a piece on (x, y) of a board of side, or frees them when it is taken
// back.
inline void ToggleDiagonals(DiagonalsHeld& held, int side, int x, int y) {
  const int colour = (x + y) & 1;
  held.falling[colour] ^= std::uint64_t{1} << static_cast<unsigned>(FallingOf(side, x, y));
  held.rising[colour] ^= std::uint64_t{1} << static_cast<unsigned>(RisingOf(x, y));
}

// No rising diagonal in a matching.
inline constexpr std::uint8_t Unmatched = 0xFF;

// A falling diagonal's match in a matching, by the diagonal's bit.
using Matching = std::array<std::uint8_t, MaskBits>;

// The most pieces that attack along the two diagonals and nowhere else still fit on the cells
// of one colour, of index from onwards (x * side + y) and with both diagonals free, on a
// board of side 1 to 64: the size of a maximum matching of those cells' falling diagonals to
// their rising ones. risingOf receives it, by falling diagonal; it favours cells far ahead.
int DiagonalMatching(int side, int from, const DiagonalsHeld& held, int colour, Matching& risingOf);

// The size of that matching alone.
int DiagonalBound(int side, int from, const DiagonalsHeld& held, int colour);

// A falling and a rising diagonal of one colour, by their bits as in DiagonalsHeld.
struct Crossing {
  int falling;
  int rising;
};

// A cell by its row x and column y.
struct Square {
  int x;
  int y;
};

// The cell where two diagonals of one colour cross, on a board of side 1 to 64; they must meet
// on the board.
inline Square DiagonalSquare(int side, int colour, Crossing crossing) {
  // x - y and x + y, of the same parity as the colour.
  const int difference = 2 * crossing.falling - (side - 1) + (((side - 1) & 1) != colour ? 1 : 0);
  const int total = 2 * crossing.rising + colour;
  return {(total + difference) / 2, (total - difference) / 2};
}

// The index of that cell.
int DiagonalCell(int side, int colour, Crossing crossing);

// The first free cell of one colour, of index from onwards, on which both a piece and an empty
// cell keep the most pieces that still fit on that colour, given a maximum matching risingOf
// of its free cells ahead (entries of held falling diagonals are ignored); side * side when
// there is none. Before it, every matched cell must take a piece and every other stay empty.
int FirstDiagonalChoice(int side, int from, const DiagonalsHeld& held, int colour,
                        const Matching& risingOf);

// The same cell when it is the first free cell ahead, near, and short searches find it a
// choice, or thorough ones find it among the first few; -1 otherwise. Quicker where choices
// come one after the other.
int NearDiagonalChoice(int side, int from, const DiagonalsHeld& held, int colour,
                       const Matching& risingOf, bool thorough);
