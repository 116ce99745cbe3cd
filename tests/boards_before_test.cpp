// The exact count of a run's boards before a board, against the walk's own order.
#include <gtest/gtest.h>

#include "board/board.h"
#include "count/boards_before.h"
#include "rules/rules.h"
#include "search/range.h"
#include "search/search.h"

namespace {

// Every board of every run that the count reaches on small boards: its place in the run.
TEST(BoardsBefore, IsEachBoardsPlaceInTheRun) {
  int runs = 0;
  for (const int code : {2, 3, 4, 5}) {
    const PieceRow& kind = *FindPiece(code);
    for (const int side : {2, 4, 6}) {
      for (int target = 1; target <= kind.maximum(side); ++target) {
        const std::optional<BoardsBefore> before = BoardsBefore::Make({&kind, side, target});
        // Horses on 6 x 6 from 5 to 13 pieces: 10^5 boards and more each, the same transfer as
        // the targets around them.
        if (!before || (code == 4 && side == 6 && target >= 5 && target <= 13)) {
          continue;
        }
        ++runs;
        unsigned long place = 0;
        Walk({&kind, side, target}, {}, {}, [&](const Board& board) {
          const mpz_class counted = before->Before(PlacementOf(board));
          EXPECT_EQ(counted, place) << kind.name << ' ' << side << ' ' << target;
          ++place;
          return counted == place - 1;
        });
        EXPECT_GT(place, 0U) << kind.name << ' ' << side << ' ' << target;
      }
    }
  }
  // Rooks and kings at every target, horses up to 8 x 8, elephants at the maximum.
  EXPECT_GE(runs, 40);
}

} // namespace
