#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "board/chess_board.h"
#include "rules/rules.h"

namespace {

// Geometry of each kind's attack set, stated independently of the tests' own walks.
bool Attacks(int code, Step offset) {
  const int ax = std::abs(offset.dx);
  const int ay = std::abs(offset.dy);
  const bool line = (ax == 0) != (ay == 0);
  const bool diagonal = ax == ay && ax != 0;
  switch (code) {
  case 1:
    return line || diagonal;
  case 2:
    return ax <= 1 && ay <= 1 && ax + ay > 0;
  case 3:
    return line;
  case 4:
    return (ax == 1 && ay == 2) || (ax == 2 && ay == 1);
  case 5:
    return diagonal;
  default:
    return false;
  }
}

bool SpecifiedTest(int code, int x, int y) {
  switch (code) {
  case 1:
    return CheckQueen(x, y) != 0;
  case 2:
    return CheckKing(x, y);
  case 3:
    return CheckRook(x, y) != 0;
  case 4:
    return CheckHorse(x, y);
  default:
    return CheckElephant(x, y) != 0;
  }
}

int CountBits(std::uint64_t k) {
  int bits = 0;
  for (; k != 0; k &= k - 1) {
    ++bits;
  }
  return bits;
}

// Every pair of cells on boards of side 1 to 6 (corners, edges and inner cells alike):
// the test at one piece answers unsafe exactly when the other lies in its attack set.
TEST(AttackTest, UnsafeExactlyForCellsOfTheAttackSet) {
  for (int code = 1; code <= 5; ++code) {
    for (M = 1; M <= 6; ++M) {
      for (int a = 0; a < M * M; ++a) {
        for (int b = 0; b < M * M; ++b) {
          if (a == b) {
            continue;
          }
          ClearBoard();
          const int x = a / M, y = a % M, ox = b / M, oy = b % M;
          ChessBoard[x][y] = 1;
          ChessBoard[ox][oy] = 1;
          EXPECT_EQ(SpecifiedTest(code, x, y), !Attacks(code, {ox - x, oy - y}))
              << "kind " << code << " M=" << M << " piece (" << x << "," << y << ") other (" << ox
              << "," << oy << ")";
          EXPECT_EQ(FindPiece(code)->attackTest(x, y), SpecifiedTest(code, x, y));
        }
      }
    }
  }
}

// Every cell but the piece's holds 2 or -1, so that each kind's attack set, however small,
// meets values that are not pieces.
TEST(AttackTest, OnlyTheValueOneIsAPiece) {
  M = 4;
  ClearBoard();
  for (int cell = 1; cell < M * M; ++cell) {
    ChessBoard[cell / M][cell % M] = cell % 2 == 0 ? 2 : -1;
  }
  ChessBoard[0][0] = 1;
  for (int code = 1; code <= 5; ++code) {
    EXPECT_TRUE(SpecifiedTest(code, 0, 0)) << "kind " << code;
  }
}

TEST(Validator, CountsSafePiecesAndLeavesTheCountInSum) {
  M = 4;
  for (int code = 1; code <= 5; ++code) {
    const PieceRow& kind = *FindPiece(code);
    ChessBoards(0);
    sum = 0;
    EXPECT_EQ(kind.validator(), 0);
    ChessBoards(1u << 7);
    sum = 0;
    EXPECT_EQ(kind.validator(), 1);
    EXPECT_EQ(sum, 1);
  }
  // Two safe rooks first in scan order, at (0, 0) and (1, 1), then an attacking pair in the
  // last row.
  ChessBoards(0b1000'0100'0000'0011);
  sum = 0;
  EXPECT_EQ(Rook(), 0);
  EXPECT_EQ(sum, 0);
}

// How many boards of side 2 and 4 each validator answers with a given count: the
// placement rules' own table of results.
TEST(Validator, ResultsOverEveryBoardOfSideTwoAndFour) {
  struct Expected {
    int code, side, result, boards;
  };
  const Expected table[] = {
      {1, 2, 2, 0},  {1, 2, 1, 4},   {1, 4, 4, 2},  {1, 4, 3, 24}, {2, 2, 1, 4},  {2, 2, 2, 0},
      {2, 4, 4, 79}, {2, 4, 3, 140}, {3, 2, 2, 2},  {3, 4, 4, 24}, {3, 4, 3, 96}, {3, 4, 5, 0},
      {4, 2, 2, 6},  {4, 4, 8, 6},   {4, 4, 7, 48}, {5, 2, 2, 4},  {5, 4, 6, 16}, {5, 4, 5, 112},
  };
  std::map<std::pair<int, int>, std::map<int, int>> histogram;
  for (int code = 1; code <= 5; ++code) {
    for (M = 2; M <= 4; M += 2) {
      auto& counts = histogram[{code, M}];
      for (std::uint64_t k = 0; k < (std::uint64_t{1} << (M * M)); ++k) {
        ChessBoards(k);
        sum = 0;
        const int result = FindPiece(code)->validator();
        ASSERT_EQ(sum, result);
        ASSERT_TRUE(result == 0 || result == CountBits(k)) << "kind " << code << " index " << k;
        ++counts[result];
      }
    }
  }
  for (const Expected& e : table) {
    const auto key = std::make_pair(e.code, e.side);
    EXPECT_EQ(histogram[key][e.result], e.boards)
        << "kind " << e.code << " M=" << e.side << " result " << e.result;
  }
}

// The search's bounds rest on these: no group of a kind's partitions holds more pieces that
// leave each other alone than its capacity, and a colour-blind kind never attacks across
// colours, so its groups keep to one colour.
TEST(PieceTable, PartitionsBoundWhatTheirGroupsHold) {
  for (int code = 1; code <= 5; ++code) {
    const PieceRow& kind = *FindPiece(code);
    for (const auto partition : {kind.group, kind.crossGroup}) {
      if (partition == nullptr) {
        continue;
      }
      for (int side = 1; side <= 8; ++side) {
        std::map<int, std::vector<std::pair<int, int>>> groups;
        for (int x = 0; x < side; ++x) {
          for (int y = 0; y < side; ++y) {
            const int id = partition(side, x, y);
            ASSERT_TRUE(id >= 0 && id < side * side) << kind.name << " side " << side;
            groups[id].emplace_back(x, y);
          }
        }
        for (const auto& [id, cells] : groups) {
          ASSERT_LE(cells.size(), 16u);
          for (const auto& [x, y] : cells) {
            EXPECT_TRUE(!kind.colourBlind || (x + y) % 2 == (cells[0].first + cells[0].second) % 2)
                << kind.name << " group " << id << " has two colours";
          }
          std::size_t most = 0;
          for (unsigned subset = 0; subset < (1u << cells.size()); ++subset) {
            bool alone = true;
            std::size_t count = 0;
            for (std::size_t a = 0; a < cells.size(); ++a) {
              if ((subset >> a & 1u) == 0) {
                continue;
              }
              ++count;
              for (std::size_t b = a + 1; b < cells.size(); ++b) {
                alone = alone && ((subset >> b & 1u) == 0 ||
                                  !Attacks(code, {cells[b].first - cells[a].first,
                                                  cells[b].second - cells[a].second}));
              }
            }
            most = alone ? std::max(most, count) : most;
          }
          EXPECT_LE(most, static_cast<std::size_t>(kind.groupCapacity))
              << kind.name << " side " << side << " group " << id;
        }
      }
    }
    for (int dx = -7; dx <= 7 && kind.colourBlind; ++dx) {
      for (int dy = -7; dy <= 7; ++dy) {
        EXPECT_TRUE(!Attacks(code, {dx, dy}) || (dx + dy) % 2 == 0) << kind.name;
      }
    }
  }
}

TEST(PieceTable, RowsForCodesOneToFiveOnly) {
  struct Row {
    int code;
    std::string name;
    std::int64_t maxAt2, maxAt4, maxAt0, maxAtMinus2;
  };
  const Row rows[] = {{1, "queen", 2, 4, 0, -2},
                      {2, "king", 1, 4, 0, 1},
                      {3, "rook", 2, 4, 0, -2},
                      {4, "horse", 2, 8, 0, 2},
                      {5, "elephant", 2, 6, -2, -6}};
  for (const Row& expected : rows) {
    const PieceRow* kind = FindPiece(expected.code);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->code, expected.code);
    EXPECT_EQ(kind->name, expected.name);
    EXPECT_EQ(kind->maximum(2), expected.maxAt2) << expected.name;
    EXPECT_EQ(kind->maximum(4), expected.maxAt4) << expected.name;
    EXPECT_EQ(kind->maximum(0), expected.maxAt0) << expected.name;
    EXPECT_EQ(kind->maximum(-2), expected.maxAtMinus2) << expected.name;
  }
  for (const int code : {0, 6, -1, 7}) {
    EXPECT_EQ(FindPiece(code), nullptr);
  }
}

} // namespace
