#include <cstdint>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "board/chess_board.h"
#include "reference_scan.h"
#include "rules/rules.h"
#include "search/range.h"
#include "search/search.h"
#include "search_support.h"
#include "test_support.h"

namespace {

// For every kind, side and target, the program writes the same bytes as the exhaustive scan.
TEST(Search, ProgramWritesWhatTheExhaustiveScanWrites) {
  for (int code = 1; code <= 5; ++code) {
    for (const int side : {-2, 0, 2, 4}) {
      M = side;
      const PieceRow& kind = *FindPiece(code);
      const std::vector<std::string> reference = ReferenceFiles(kind);
      const int max = static_cast<int>(kind.maximum(side));
      for (int target = std::min(-1, max); target <= max; ++target) {
        ScratchDir dir;
        const std::string replies = std::to_string(code) + " " + std::to_string(side) + " 2 " +
                                    std::to_string(target) + "\n";
        const RunResult run = RunPlacements(dir.path(), replies);
        ASSERT_EQ(run.status, 0) << replies << run.err;
        const std::string expected =
            target < 0 || target >= static_cast<int>(reference.size()) ? "" : reference[target];
        EXPECT_EQ(ReadFile(dir.file("MyFile")), expected) << "replies " << replies;
      }
    }
  }
}

struct Known {
  int code, side, boards;
};

void PrintTo(const Known& k, std::ostream* os) {
  *os << FindPiece(k.code)->name << " on " << k.side << " x " << k.side;
}

class KnownCounts : public testing::TestWithParam<Known> {};

// Every board handed over holds exactly the target with no attacking pair, each one once
// and in increasing board index, as many as the published counts say.
TEST_P(KnownCounts, AtTheMaximum) {
  const Known& k = GetParam();
  const PieceRow& kind = *FindPiece(k.code);
  M = k.side;
  N = static_cast<std::int32_t>(kind.maximum(M));
  int boards = 0;
  std::vector<std::int32_t> previous;
  bool ordered = true;
  ASSERT_TRUE(Walk(CaseOf(kind), {}, {}, [&](const Board& board) {
    int pieces = 0;
    std::vector<std::int32_t> cells;
    ChessBoard = board;
    for (const auto& line : ChessBoard) {
      for (const std::int32_t cell : line) {
        pieces += cell;
        cells.push_back(cell);
      }
    }
    sum = 0;
    EXPECT_EQ(pieces, N);
    EXPECT_EQ(kind.validator(), N);
    // Lexicographic order of the cells, top-left first, is the board-index order.
    ordered = ordered && (boards == 0 || previous < cells);
    previous = cells;
    ++boards;
    return true;
  }));
  EXPECT_EQ(boards, k.boards);
  EXPECT_TRUE(ordered) << "boards out of board-index order";
}

// Sources: non-attacking queens, OEIS A000170 (4, 92, 724, 14200, 365596); kings, OEIS
// A018807 (3600, 281571); rooks, n! (720, 40320); bishops, 2^n (64, 256, 1024, 4096);
// knights, OEIS A289203 (2, 2).
INSTANTIATE_TEST_SUITE_P(Published, KnownCounts,
                         testing::Values(Known{1, 6, 4}, Known{1, 8, 92}, Known{1, 10, 724},
                                         Known{1, 12, 14200}, Known{1, 14, 365596},
                                         Known{5, 10, 1024}, Known{5, 12, 4096}, Known{2, 6, 3600},
                                         Known{2, 8, 281571}, Known{3, 6, 720}, Known{3, 8, 40320},
                                         Known{5, 6, 64}, Known{5, 8, 256}, Known{4, 6, 2},
                                         Known{4, 8, 2}));

TEST(Search, StopsWhenTheWriterFails) {
  M = 4;
  N = 4;
  int calls = 0;
  EXPECT_FALSE(
      Walk({FindPiece(3), 4, 4}, {}, {}, [&calls](const Board& /*board*/) { return ++calls < 3; }));
  EXPECT_EQ(calls, 3);
}

// Walks read nothing but their arguments: walks of four kinds, each with its own walk, side and
// target, run at once on threads of their own and hand over exactly the boards each hands over
// alone, while M and N say something else altogether.
TEST(Search, WalksOfDifferentCasesSideBySide) {
  const Case cases[] = {{FindPiece(1), 9, 9},
                        {FindPiece(2), 6, 6},
                        {FindPiece(5), 7, 10},
                        {FindPiece(4), 6, 16},
                        {FindPiece(3), 6, 4}};
  const auto boardsOf = [](const Case& puzzle) {
    std::vector<Placement> boards;
    Walk(puzzle, {}, {}, [&boards](const Board& board) {
      boards.push_back(PlacementOf(board));
      return true;
    });
    return boards;
  };
  M = 3;
  N = 1;
  std::vector<std::vector<Placement>> alone;
  for (const Case& puzzle : cases) {
    alone.push_back(boardsOf(puzzle));
    EXPECT_FALSE(alone.back().empty()) << puzzle.kind->name;
  }
  std::vector<std::vector<Placement>> together(std::size(cases));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    threads.emplace_back([&, i] { together[i] = boardsOf(cases[i]); });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(together[i], alone[i]) << cases[i].kind->name;
  }
  EXPECT_EQ(M, 3);
  EXPECT_EQ(N, 1);
}

} // namespace

namespace {

// Knuth's estimate of the row walk's steps, probing from the root, against the steps the walk
// takes over its whole tree (every board handed over and the walk going on): it is unbiased,
// so many probes come close.
TEST(RowBranchSteps, ComesCloseToTheWalksSteps) {
  struct Tree {
    int code, side, target;
  };
  for (const Tree c : {Tree{1, 8, 8}, Tree{1, 10, 9}, Tree{1, 12, 12}, Tree{3, 6, 4}}) {
    const PieceRow& kind = *FindPiece(c.code);
    std::uint64_t steps = 0;
    Walk(
        {&kind, c.side, c.target}, {}, {}, [](const Board& /*board*/) { return true; }, &steps);
    const long double estimate = RowBranchSteps({&kind, c.side, c.target}, {}, 200'000, 7);
    EXPECT_NEAR(static_cast<double>(estimate / static_cast<long double>(steps)), 1.0, 0.05)
        << kind.name << ' ' << c.side << ' ' << c.target << ": " << steps << " steps";
    // Below prefixes: at the maximum the first row takes a piece in every column (the walk
    // cuts the empty row), so the root and its children's branches are the whole tree.
    if (c.target == c.side) {
      long double branches = 1;
      for (int y = 0; y < c.side; ++y) {
        branches += RowBranchSteps({&kind, c.side, c.target}, {y}, 50'000, 11);
      }
      EXPECT_NEAR(static_cast<double>(branches / static_cast<long double>(steps)), 1.0, 0.05)
          << kind.name << ' ' << c.side << ' ' << c.target << " by first columns";
    }
  }
}

} // namespace
