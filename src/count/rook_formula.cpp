/*
 * Counts placements of rooks that share no row or column in closed form, for an empty board or for
 * the ways to complete a given prefix.
 */
#include <algorithm>

#include "base/binomial.h"
#include "count/count.h"

namespace {

// rooks rooks on rows free rows and columns free columns: choose both, then match them.
mpz_class RookWays(int rows, int columns, int rooks) {
  // A negative count does arise: RooksBelow passes need - 1, which is -1 once the target is met.
  if (rooks < 0 || rooks > rows || rooks > columns) {
    return 0;
  }
  mpz_class orders;
  mpz_fac_ui(orders.get_mpz_t(), static_cast<unsigned long>(rooks));
  return Binomial(rows, rooks) * Binomial(columns, rooks) * orders;
}

} // namespace

mpz_class CountRooks(int side, int target) { return RookWays(side, side, target); }

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
mpz_class RooksBelow(int side, int target, const std::vector<int>& pieces, int cell) {
  const int row = cell / side;
  const int placed = static_cast<int>(pieces.size());
  const int need = target - placed;
  // Holds because the pieces stand in distinct columns.
  const int columns = side - placed;
  bool rowTaken = false;
  for (const int piece : pieces) {
    rowTaken = rowTaken || piece / side == row;
  }
  int freeInRow = 0;
  if (!rowTaken && row < side) {
    for (int y = cell % side; y < side; ++y) {
      bool columnTaken = false;
      for (const int piece : pieces) {
        columnTaken = columnTaken || piece % side == y;
      }
      freeInRow += columnTaken ? 0 : 1;
    }
  }
  const int rowsBelow = std::max(0, side - row - 1);
  // Either the row gets no further rook or one of its free cells does. Side 4, target 4, a piece
  // at 0, cell 4: 0 + 3 * 2 = 6.
  return RookWays(rowsBelow, columns, need) +
         freeInRow * RookWays(rowsBelow, columns - 1, need - 1);
}
