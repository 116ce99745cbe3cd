/*
 * Settles the trivial cases, then tries the one method kind.count selects, falling back on the
 * small-target count where that gives no answer.
 */
#include "count/count.h"

std::optional<mpz_class> CountExactly(const Case& puzzle, const std::atomic<bool>* stop,
                                      int threads) {
  const PieceRow& kind = *puzzle.kind;
  const int side = puzzle.side;
  const int target = puzzle.target;
  if (target < 0 || (target > 0 && side <= 0)) {
    return mpz_class(0);
  }
  // The empty board counts once, even at side 0; past here side and target are both positive.
  if (target == 0) {
    return mpz_class(1);
  }
  std::optional<mpz_class> counted;
  switch (kind.count) {
  case CountKind::Rooks:
    counted = CountRooks(side, target);
    break;
  case CountKind::Diagonals:
    counted = CountElephants(side, target);
    break;
  case CountKind::Rows:
    counted = CountByRows(puzzle, stop);
    break;
  case CountKind::Symmetry:
    counted = CountQueensAtMaximum(side, target, stop, threads);
    break;
  }
  // Must come before the fallback, which takes no stop flag; a raised stop discards even a
  // finished count.
  if (stop != nullptr && stop->load()) {
    return std::nullopt;
  }
  // The few pieces of a small target are counted over the attack graph, at any side.
  return counted ? counted : CountSmallTarget(puzzle);
}
