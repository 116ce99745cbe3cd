#include "count/boards_before.h"

std::optional<BoardsBefore> BoardsBefore::Make(const Case& puzzle) {
  const PieceRow& row = *puzzle.kind;
  const int side = puzzle.side;
  const int target = puzzle.target;
  if (side < 1 || target < 1 || target > row.maximum(side)) {
    return std::nullopt;
  }
  BoardsBefore before(puzzle);
  if (row.count == CountKind::Rooks ||
      (row.count == CountKind::Diagonals && target == row.maximum(side))) {
    return before;
  }
  if (row.count == CountKind::Rows) {
    before.completions_ = RowCompletions::Make({&row, side, target});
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
    return ::RooksBelow(side_, target_, pieces, cell);
  }
  if (completions_) {
    return completions_->Below(pieces, cell);
  }
  return ElephantsAtMaximumBelow(side_, pieces, cell);
}
