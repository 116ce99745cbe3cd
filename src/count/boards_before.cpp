#include "count/boards_before.h"

#include <algorithm>

namespace {

// target rooks on rows free rows and columns free columns: choose both, then match them.
mpz_class RookWays(int rows, int columns, int target) {
  if (target < 0 || target > rows || target > columns) {
    return 0;
  }
  mpz_class ways;
  mpz_class choose;
  mpz_bin_uiui(ways.get_mpz_t(), static_cast<unsigned long>(rows),
               static_cast<unsigned long>(target));
  mpz_bin_uiui(choose.get_mpz_t(), static_cast<unsigned long>(columns),
               static_cast<unsigned long>(target));
  ways *= choose;
  mpz_class factorial;
  mpz_fac_ui(factorial.get_mpz_t(), static_cast<unsigned long>(target));
  return ways * factorial;
}

} // namespace

std::optional<BoardsBefore> BoardsBefore::Make(const PieceRow& row, int side, int target) {
  if (side < 1 || target < 1 || target > row.maximum(side)) {
    return std::nullopt;
  }
  BoardsBefore before(row, side, target);
  if (row.count == CountKind::Rooks ||
      (row.count == CountKind::Diagonals && target == row.maximum(side))) {
    return before;
  }
  if (row.count == CountKind::Rows) {
    before.completions_ = RowCompletions::Make(row, side, target);
    if (before.completions_) {
      return before;
    }
  }
  return std::nullopt;
}

mpz_class BoardsBefore::Before(const std::vector<int>& board) const {
  mpz_class count = 0;
  std::vector<int> pieces;
  for (const int piece : board) {
    count += Below(pieces, piece + 1);
    pieces.push_back(piece);
  }
  return count;
}

mpz_class BoardsBefore::Below(const std::vector<int>& pieces, int cell) const {
  if (row_->count == CountKind::Rooks) {
    return RooksBelow(pieces, cell);
  }
  if (completions_) {
    return completions_->Below(pieces, cell);
  }
  return ElephantsAtMaximumBelow(side_, pieces, cell);
}

// The cells from cell to the end of its row may take one rook on a free column, unless the
// row has one already; the rows after it are free rows.
mpz_class BoardsBefore::RooksBelow(const std::vector<int>& pieces, int cell) const {
  const int row = cell / side_;
  const int placed = static_cast<int>(pieces.size());
  const int need = target_ - placed;
  const int freeColumns = side_ - placed;
  const int rowsAfter = std::max(0, side_ - 1 - row);
  bool rowTaken = false;
  for (const int piece : pieces) {
    rowTaken = rowTaken || piece / side_ == row;
  }
  int freeInRow = 0;
  if (!rowTaken && row < side_) {
    for (int y = cell % side_; y < side_; ++y) {
      bool columnTaken = false;
      for (const int piece : pieces) {
        columnTaken = columnTaken || piece % side_ == y;
      }
      freeInRow += columnTaken ? 0 : 1;
    }
  }
  return RookWays(rowsAfter, freeColumns, need) +
         freeInRow * RookWays(rowsAfter, freeColumns - 1, need - 1);
}
