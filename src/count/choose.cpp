/*
 * Settles targets no method takes, then hands the rest to the method row.count names.
 */
#include "count/count.h"

std::optional<mpz_class> CountExactly(const PieceRow& row, int side, int target) {
  if (target < 0 || (target > 0 && side <= 0)) {
    return mpz_class(0);
  }
  // Reached even with side 0, where the empty board still counts once.
  if (target == 0) {
    return mpz_class(1);
  }
  switch (row.count) {
  case CountKind::Rooks:
    return CountRooks(side, target);
  case CountKind::Diagonals:
    return CountElephants(side, target);
  case CountKind::Rows:
    return CountByRows(row, side, target);
  case CountKind::Symmetry:
    return CountQueensAtMaximum(side, target);
  }
  // A kind without a case: nothing means uncounted, while 0 means no boards.
  return std::nullopt;
}
