// Stretches of the order of boards: a walk that starts at a board and ends before another.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "search/search.h"

// A board, or the first cells of one, as the cells that hold a piece (x * M + y), ascending.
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

// The pieces on ChessBoard (side M), as a placement.
Placement CurrentPlacement();

// Search within range: hands the boards of Search (same M, N, order and emit contract) that lie
// in range to emit. The walk descends along range.from's cells and starts there, without
// visiting the boards before it; it ends at the first board at or after range.to. Returns false
// when emit returned false or the search was stopped (SearchStop), true when the range is done.
bool SearchRange(const PieceRow& row, const BoardRange& range, const std::function<bool()>& emit,
                 std::uint64_t* visited = nullptr);

// The row walk (for a kind of the row walk; side M, target N) over range, cut at row rows:
// hands each node it enters there after the one that holds range.from, the pieces of the rows
// above on ChessBoard, to emit in increasing board index, and each board of the range it
// completes above that row as well; it ends at range.to. Between two prefixes handed over lie
// no boards but those that share the first one's rows; so range.from, the prefixes and range.to
// cut the range into pieces that can be searched apart. Returns false when emit did, or at
// range.to.
bool RowPrefixes(const PieceRow& row, int rows, const BoardRange& range,
                 const std::function<bool()>& emit);

// SearchRange with a walk of the caller's choice, which must suit the kind (as SearchWith).
bool SearchRangeWith(WalkKind walk, const PieceRow& row, const BoardRange& range,
                     const std::function<bool()>& emit, std::uint64_t* visited = nullptr);
