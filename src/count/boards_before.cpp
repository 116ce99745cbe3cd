/*
 * Make admits only cases whose prefixes can be counted exactly; Before then ranks a board by
 * summing Below once per piece.
 */
#include "count/boards_before.h"

std::optional<BoardsBefore> BoardsBefore::Make(const Case& puzzle) {
  const PieceRow& kind = *puzzle.kind;
  const int side = puzzle.side;
  const int target = puzzle.target;
  if (side < 1 || target < 1 || target > kind.maximum(side)) {
    return std::nullopt;
  }
  BoardsBefore before(puzzle);
  if (kind.prefixCount == PrefixCount::Formula ||
      (kind.prefixCount == PrefixCount::EdgeAtMaximum && target == kind.maximum(side))) {
    return before;
  }
  if (kind.prefixCount == PrefixCount::Rows) {
    before.completions_ = RowCompletions::Make(puzzle);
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
    // Ending at piece + 1 keeps the piece's own cell empty. One rook on side 2 at cell 1:
    // Below({}, 2) counts 2 boards, rooks at cells 2 and 3.
    count += Below(pieces, piece + 1);
    pieces.push_back(piece);
  }
  return count;
}

mpz_class BoardsBefore::Below(const std::vector<int>& pieces, int cell) const {
  if (kind_->prefixCount == PrefixCount::Formula) {
    return ::RooksBelow(side_, target_, pieces, cell);
  }
  if (completions_) {
    return completions_->Below(pieces, cell);
  }
  // Make admits this kind only at its maximum, so no target is passed.
  return ElephantsAtMaximumBelow(side_, pieces, cell);
}
