// How many boards of a run come before a given board in the order of board indices, counted
// exactly without walking them, for the kinds whose prefixes have an exact count.
#pragma once

#include <gmpxx.h>
#include <optional>
#include <vector>

#include "count/count.h"
#include "rules/case.h"
#include "rules/rules.h"

class BoardsBefore {
public:
  // Nothing where no exact count of a prefix reaches: rooks, elephants at their maximum, and
  // kinds that attack only a few rows away while CountsByPieces reaches (kings to 16 x 16,
  // horses to 8 x 8) are counted.
  static std::optional<BoardsBefore> Make(const Case& puzzle);

  // The run's boards before board (its pieces, x * side + y ascending, none attacking another):
  // for each of its pieces, the boards that agree with it on the cells before the piece and
  // leave the piece's cell empty.
  mpz_class Before(const std::vector<int>& board) const;

private:
  explicit BoardsBefore(const Case& puzzle)
      : kind_(puzzle.kind), side_(puzzle.side), target_(puzzle.target) {}
  // The boards whose cells before cell hold exactly pieces.
  mpz_class Below(const std::vector<int>& pieces, int cell) const;

  const PieceRow* kind_;
  int side_;
  int target_;
  std::optional<RowCompletions> completions_;
};
