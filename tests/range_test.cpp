// Ranges of the order of boards: placements compared as board indices, and each walk started at
// one placement and ended at another against the whole walk cut to the same range.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/chess_board.h"
#include "rules/rules.h"
#include "search/range.h"
#include "search/search.h"
#include "search_support.h"

namespace {

int Sign(std::int64_t value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// Every board of side 3 by its index: the placements compare as the indices do, and the
// placement after one is the next index.
TEST(Placements, FollowTheBoardIndex) {
  M = 3;
  constexpr int Boards = 1 << 9;
  std::vector<Placement> byIndex;
  for (int index = 0; index < Boards; ++index) {
    ChessBoards(static_cast<std::uint64_t>(index));
    byIndex.push_back(PlacementOf(ChessBoard));
  }
  for (int one = 0; one < Boards; ++one) {
    for (int other = 0; other < Boards; ++other) {
      ASSERT_EQ(ComparePlacements(byIndex[one], byIndex[other]), Sign(one - other))
          << one << " against " << other;
    }
    const std::optional<Placement> after = PlacementAfter(byIndex[one], M);
    if (one + 1 < Boards) {
      EXPECT_EQ(after, byIndex[one + 1]) << one;
    } else {
      EXPECT_FALSE(after.has_value());
    }
  }
}

// The boards a walk hands over within range, as placements; done receives what it returned.
std::vector<Placement> RangeBoards(const WalkCase& c, const BoardRange& range, bool& done,
                                   std::uint64_t* visited = nullptr) {
  std::vector<Placement> boards;
  done = WalkWith(
      c.walk, CaseOf(*FindPiece(c.code)), range, {},
      [&boards](const Board& board) {
        boards.push_back(PlacementOf(board));
        return true;
      },
      visited);
  return boards;
}

std::string Show(const std::optional<Placement>& placement) {
  if (!placement) {
    return "open";
  }
  std::string text = "{";
  for (const int cell : *placement) {
    text += " " + std::to_string(cell);
  }
  return text + " }";
}

// An end drawn from the walk's boards: none, a board, the placement after it, a board's first
// cells, or cells at random that need not be a board at all.
std::optional<Placement> RandomEnd(const std::vector<Placement>& boards, std::mt19937& random) {
  const int cells = M * M;
  switch (random() % 5) {
  case 0:
    return std::nullopt;
  case 4: {
    Placement any;
    const unsigned every = 1 + random() % 4;
    for (int cell = 0; cell < cells; ++cell) {
      // NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result)
      if (random() % (every * 3) == 0) {
        any.push_back(cell);
      }
    }
    return any;
  }
  default:
    break;
  }
  if (boards.empty()) {
    return Placement{static_cast<int>(random() % static_cast<unsigned>(cells))};
  }
  const Placement& board = boards[random() % boards.size()];
  switch (random() % 3) {
  case 0:
    return board;
  case 1:
    return PlacementAfter(board, M);
  default:
    return Placement(board.begin(), board.begin() + static_cast<long>(random() % board.size()));
  }
}

class RangeOfEachWalk : public testing::TestWithParam<WalkCase> {};

// On small sides, at targets from one piece to the maximum where the whole walk is short: for
// ends at random, the boards of the range are those of the whole walk that lie in it, in the
// same order, and the range is done at its end.
TEST_P(RangeOfEachWalk, IsTheWholeWalkCutToIt) {
  const WalkCase& c = GetParam();
  const PieceRow& kind = *FindPiece(c.code);
  for (const int side : {1, 2, 3, 4, 5, 6, 8}) {
    M = side;
    const int max = static_cast<int>(kind.maximum(side));
    for (const int target : {1, max / 2, max - 1, max}) {
      // Side 8 for the longer stretches of forced cells at the maximum.
      if (target < 1 || (side == 8 && target != max)) {
        continue;
      }
      N = target;
      bool done = false;
      const std::vector<Placement> whole = RangeBoards(c, {}, done);
      ASSERT_TRUE(done);
      if (whole.size() > 5000) {
        continue;
      }
      for (const unsigned seed : {1U, 2U, 3U}) {
        std::mt19937 random(seed * 1000 + static_cast<unsigned>(side * 100 + target));
        for (int draw = 0; draw < 12; ++draw) {
          BoardRange range{RandomEnd(whole, random), RandomEnd(whole, random)};
          std::vector<Placement> expected;
          std::copy_if(whole.begin(), whole.end(), std::back_inserter(expected),
                       [&range](const Placement& board) {
                         return (!range.from || ComparePlacements(board, *range.from) >= 0) &&
                                (!range.to || ComparePlacements(board, *range.to) < 0);
                       });
          const std::vector<Placement> boards = RangeBoards(c, range, done);
          EXPECT_TRUE(done);
          ASSERT_EQ(boards, expected) << "side " << side << " target " << target << " from "
                                      << Show(range.from) << " to " << Show(range.to);
        }
      }
    }
  }
}

// A walk started at a board near the end of the order takes far fewer steps to reach it than
// the whole walk takes, and hands over only what lies from there on; the visitor's false ends the
// range unfinished. Side 6, at the largest target with a hundred boards or more.
TEST_P(RangeOfEachWalk, SeekingSkipsTheBoardsBefore) {
  const WalkCase& c = GetParam();
  M = 6;
  bool done = false;
  std::uint64_t wholeSteps = 0;
  std::vector<Placement> whole;
  for (N = static_cast<int>(FindPiece(c.code)->maximum(M)); whole.size() < 100; --N) {
    wholeSteps = 0;
    whole = RangeBoards(c, {}, done, &wholeSteps);
  }
  ++N;
  const Placement& nearEnd = whole[whole.size() - 2];
  std::uint64_t seekSteps = 0;
  const std::vector<Placement> rest = RangeBoards(c, {nearEnd, std::nullopt}, done, &seekSteps);
  EXPECT_EQ(rest, std::vector<Placement>(whole.end() - 2, whole.end()));
  EXPECT_LT(seekSteps * 20, wholeSteps) << "seek " << seekSteps << ", whole walk " << wholeSteps;
  int handed = 0;
  EXPECT_FALSE(WalkWith(c.walk, CaseOf(*FindPiece(c.code)), {nearEnd, std::nullopt}, {},
                        [&handed](const Board& /*board*/) {
                          ++handed;
                          return false;
                        }));
  EXPECT_EQ(handed, 1);
}

INSTANTIATE_TEST_SUITE_P(Walks, RangeOfEachWalk, testing::ValuesIn(EveryWalk));

// The empty board is the first of the order: the target 0 hands it over only to a range that
// starts there and ends after it.
TEST(Ranges, EmptyBoardAtTheTargetZero) {
  M = 4;
  N = 0;
  struct EmptyCase {
    BoardRange range;
    int boards;
  };
  const EmptyCase cases[] = {{{}, 1},
                             {{Placement{}, Placement{15}}, 1},
                             {{Placement{15}, std::nullopt}, 0},
                             {{std::nullopt, Placement{}}, 0}};
  for (const EmptyCase& e : cases) {
    int boards = 0;
    EXPECT_TRUE(Walk(CaseOf(*FindPiece(1)), e.range, {},
                     [&boards](const Board& /*board*/) { return ++boards > 0; }));
    EXPECT_EQ(boards, e.boards) << Show(e.range.from) << " to " << Show(e.range.to);
  }
}

} // namespace
