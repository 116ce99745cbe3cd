// A plain enumerator of queens, the yardstick the search is measured against: rows as 64-bit
// masks, a queen's column and diagonals carried to the next row by shifts, columns tried in
// board-index order, no symmetry.
#pragma once

#include <cstdint>
#include <vector>

struct PlainResult {
  std::uint64_t boards; // boards found
  std::uint64_t nodes;  // queens placed on the way (those cut by the look-ahead not counted)
};

// Every board with side queens on a side x side board, 1 <= side <= 64.
PlainResult CountPlainQueens(int side);

// The first such board in board-index order: columns[x] is the column of row x's queen
// (left empty when there is no such board). With lookAhead, a branch is cut as soon as a later row
// or an unused column has no free cell left.
PlainResult FirstPlainQueens(int side, bool lookAhead, std::vector<int>& columns);
