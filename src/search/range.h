// Stretches of the order of boards: a walk that starts at a board and ends before another.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/board.h"

// A board, or the first cells of one, as the cells that hold a piece (x * side + y), ascending.
// Read as a board whose other cells are empty, it has a place in the order of board indices.
using Placement = std::vector<int>;

// A stretch of the order of boards: from `from` on (inclusive), up to `to` (exclusive). An end
// that is not given is open. A placement of a board's first cells serves as an end too: `from`
// holding the first cells P of a board starts at the first board whose first cells are P or
// come after P.
struct BoardRange {
  std::optional<Placement> from;
  std::optional<Placement> to;
};

// Below zero, zero or above zero as one comes before, is or comes after other in the order of
// board indices (the cell with the lower number is the higher bit).
int ComparePlacements(const Placement& one, const Placement& other);

// The first placement after board in the order of a board of side cells (board + 1 as an
// index); nothing when board holds every cell.
std::optional<Placement> PlacementAfter(const Placement& board, int side);

// The pieces on board, as a placement.
Placement PlacementOf(const Board& board);
