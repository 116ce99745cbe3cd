// Each walk against the exhaustive scan and against the other walks, and the counts that cut
// their branches against brute force on small boards.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "board/chess_board.h"
#include "file/block_writer.h"
#include "reference_scan.h"
#include "rules/rules.h"
#include "search/bounds.h"
#include "search/search.h"
#include "search/walks.h"
#include "search_support.h"
#include "test_support.h"

namespace {

// Words of 64 cells that hold one board of side M.
std::size_t WordsABoard() {
  return (static_cast<std::size_t>(M) * static_cast<std::size_t>(M) + 63) / 64;
}

// The boards a walk hands over for side M and target N: each board's cells top-left first, one
// bit a cell, one board after another (millions of boards on the larger sides).
std::vector<std::uint64_t> Boards(const WalkCase& c) {
  std::vector<std::uint64_t> boards;
  WalkWith(c.walk, CaseOf(*FindPiece(c.code)), {}, {}, [&boards](const Board& board) {
    const std::size_t first = boards.size();
    boards.resize(first + WordsABoard(), 0);
    std::size_t at = 0;
    for (const auto& line : board) {
      for (const std::int32_t cell : line) {
        if ((cell & ~1) != 0) {
          ADD_FAILURE() << "a cell holds " << cell;
        }
        boards[first + at / 64] |= std::uint64_t(cell & 1) << (at % 64);
        ++at;
      }
    }
    return true;
  });
  return boards;
}

// Empty when two walks handed over the same boards, else where they part.
std::string Difference(const std::vector<std::uint64_t>& own,
                       const std::vector<std::uint64_t>& cells) {
  if (own == cells) {
    return "";
  }
  const std::size_t words = WordsABoard();
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(own.begin(), own.end(), cells.begin(), cells.end()).first - own.begin());
  return "boards " + std::to_string(own.size() / words) + " and " +
         std::to_string(cells.size() / words) + ", first difference in board " +
         std::to_string(at / words);
}

class EachWalk : public testing::TestWithParam<WalkCase> {};

// Byte for byte the file of the exhaustive scan, for every side up to 4 (odd ones too) and
// every target the board can hold.
TEST_P(EachWalk, WritesWhatTheExhaustiveScanWrites) {
  const WalkCase& c = GetParam();
  const PieceRow& kind = *FindPiece(c.code);
  for (const int side : {-2, 0, 1, 2, 3, 4}) {
    M = side;
    const std::vector<std::string> reference = ReferenceFiles(kind);
    const int cells = side > 0 ? side * side : 0;
    for (N = -1; N <= cells; ++N) {
      ScratchDir dir;
      const std::string file = dir.file("MyFile");
      // Through the writer thread, as the program writes.
      BlockWriter writer(file.c_str(), BlockSize());
      const bool wholeRun = WalkWith(c.walk, CaseOf(kind), {}, {}, [&writer](const Board& board) {
        return writer.PutBoard(board);
      });
      ASSERT_EQ(writer.Finish(), 0);
      ASSERT_TRUE(wholeRun);
      const std::string expected = N < 0                  ? "<missing>"
                                   : reference[N].empty() ? "<missing>"
                                                          : reference[N];
      EXPECT_EQ(ReadFile(file), expected) << "side " << side << " target " << N;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Walks, EachWalk, testing::ValuesIn(EveryWalk));

class FasterWalk : public testing::TestWithParam<WalkCase> {};

// Beyond the scan's reach, a kind's own walk hands over the boards of the cell walk.
TEST_P(FasterWalk, AgreesWithTheCellWalkOnLargerBoards) {
  const WalkCase& c = GetParam();
  const PieceRow& kind = *FindPiece(c.code);
  for (const int side : {5, 6, 7, 8}) {
    M = side;
    const int max = static_cast<int>(kind.maximum(side));
    for (N = side <= 6 ? 1 : max - 2; N <= max + 1; ++N) {
      EXPECT_EQ(Difference(Boards(c), Boards({c.code, WalkKind::Cells})), "")
          << "side " << side << " target " << N;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Walks, FasterWalk,
                         testing::Values(WalkCase{1, WalkKind::Rows}, WalkCase{3, WalkKind::Rows},
                                         WalkCase{5, WalkKind::Diagonals},
                                         WalkCase{4, WalkKind::Matching}));

// Given an allowance of half its steps, a walk stops within it and short of the run's end, at
// the maximum too, where every board left may be tight.
TEST_P(FasterWalk, StopsWithinItsAllowance) {
  const WalkCase& c = GetParam();
  const PieceRow& kind = *FindPiece(c.code);
  M = 8;
  N = static_cast<int>(kind.maximum(M));
  std::uint64_t steps = 0;
  std::uint64_t boards = 0;
  ASSERT_TRUE(WalkWith(
      c.walk, CaseOf(kind), {}, {}, [&boards](const Board& /*board*/) { return ++boards > 0; },
      &steps));
  const std::uint64_t allowance = steps / 2;
  SearchLimits limits;
  limits.allowance = allowance;
  std::uint64_t walked = 0;
  std::uint64_t some = 0;
  const bool whole = WalkWith(
      c.walk, CaseOf(kind), {}, limits, [&some](const Board& /*board*/) { return ++some > 0; },
      &walked);
  EXPECT_FALSE(whole);
  EXPECT_LE(walked, allowance);
  EXPECT_LE(some, boards);
}

// Horses near the maximum on sides beyond FasterWalk's: most of their boards the matching walk
// hands over from rows it knows already (one board there) or cuts at them (none), and every
// one must still be the cell walk's.
TEST(Walks, HorsesFromKnownRowsAreTheCellWalks) {
  for (const int side : {10, 12, 16}) {
    M = side;
    const int max = static_cast<int>(FindPiece(4)->maximum(side));
    for (N = max - 2; N <= max; ++N) {
      const std::vector<std::uint64_t> own = Boards({4, WalkKind::Matching});
      EXPECT_FALSE(own.empty()) << "side " << side << " target " << N;
      EXPECT_EQ(Difference(own, Boards({4, WalkKind::Cells})), "")
          << "side " << side << " target " << N;
    }
  }
}

// A board of side 64 for every kind: with one piece, the first board has it on the last cell;
// the first boards at a larger target are whole, valid and in increasing index.
TEST(Walks, FirstBoardsOfTheLargestSide) {
  M = 64;
  for (int code = 1; code <= 5; ++code) {
    const PieceRow& kind = *FindPiece(code);
    N = 1;
    bool onLastCell = false;
    Walk(CaseOf(kind), {}, {}, [&onLastCell](const Board& board) {
      onLastCell = board[63][63] == 1;
      return false;
    });
    EXPECT_TRUE(onLastCell) << kind.name;
    // Queens at the maximum lie beyond what the walk finds at once; half of it does not.
    // Horses at the maximum fill one colour: two boards.
    N = code == 1 ? 32 : static_cast<int>(kind.maximum(M));
    const std::size_t expected = code == 4 ? 2 : 3;
    std::vector<std::string> first;
    Walk(CaseOf(kind), {}, {}, [&first, &kind](const Board& board) {
      std::string cells;
      int pieces = 0;
      ChessBoard = board;
      for (const auto& line : ChessBoard) {
        for (const std::int32_t cell : line) {
          cells += static_cast<char>('0' + cell);
          pieces += cell;
        }
      }
      sum = 0;
      EXPECT_EQ(pieces, N);
      EXPECT_EQ(kind.validator(), N);
      first.push_back(cells);
      return first.size() < 3;
    });
    EXPECT_EQ(first.size(), expected) << kind.name;
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()) &&
                std::adjacent_find(first.begin(), first.end()) == first.end())
        << kind.name << " boards out of board-index order";
  }
  // Rooks in index order start on the rising diagonal, from the top-right cell.
  N = 64;
  bool risingDiagonal = false;
  Walk(CaseOf(*FindPiece(3)), {}, {}, [&risingDiagonal](const Board& board) {
    risingDiagonal = true;
    for (int x = 0; x < 64; ++x) {
      risingDiagonal = risingDiagonal && board[x][63 - x] == 1;
    }
    return false;
  });
  EXPECT_TRUE(risingDiagonal);
}

// Which cells count: all of them, or those of one colour, (x + y) % 2.
enum class Colour : int { Any = -1, Even = 0, Odd = 1 };

// Pieces placed on the board, and the most that still fit beside them on the cells from
// index from on, found by trying every set of those cells with the kind's attack test.
int MostThatFit(const PieceRow& kind, int from, Colour colour = Colour::Any) {
  int most = 0;
  int placed = 0;
  const auto extend = [&](const auto& self, int cell) -> void {
    most = std::max(most, placed);
    for (int next = cell; next < M * M; ++next) {
      const int x = next / M;
      const int y = next % M;
      if (ChessBoard[x][y] == 1 ||
          (colour != Colour::Any && (x + y) % 2 != static_cast<int>(colour))) {
        continue;
      }
      ChessBoard[x][y] = 1;
      if (kind.attackTest(x, y)) {
        ++placed;
        self(self, next + 1);
        --placed;
      }
      ChessBoard[x][y] = 0;
    }
  };
  extend(extend, from);
  return most;
}

// Calls visit() with every set of pieces on the cells before index end (left in ChessBoard)
// that leave each other alone.
template <class Visit> void EveryPrefix(const PieceRow& kind, int end, Visit visit) {
  const auto extend = [&](const auto& self, int cell) -> void {
    visit();
    for (int next = cell; next < end; ++next) {
      const int x = next / M;
      const int y = next % M;
      ChessBoard[x][y] = 1;
      if (kind.attackTest(x, y)) {
        self(self, next + 1);
      }
      ChessBoard[x][y] = 0;
    }
  };
  ClearBoard();
  extend(extend, 0);
}

// For queens and rooks, at every row x and every placement on the rows above it: the rows
// from x on are never judged unable to take a number of pieces that truly still fits. For
// rooks, whose rows all keep the same free columns, they are judged able to take no more.
TEST(Bounds, RowsMayHoldEverythingThatStillFits) {
  for (const int code : {1, 3}) {
    const PieceRow& kind = *FindPiece(code);
    const bool oneAColumn = true;
    for (M = 1; M <= 6; ++M) {
      const std::uint64_t full = (std::uint64_t{1} << M) - 1;
      for (int x = 0; x <= M; ++x) {
        EveryPrefix(kind, x * M, [&] {
          Lines lines{0, 0, 0};
          for (int px = 0; px < x; ++px) {
            for (int py = 0; py < M; ++py) {
              if (ChessBoard[px][py] == 1) {
                const int down = x - px;
                lines.column |= std::uint64_t{1} << py;
                if (code == 1) {
                  lines.falling |= py + down < 64 ? std::uint64_t{1} << (py + down) : 0;
                  lines.rising |= py - down >= 0 ? std::uint64_t{1} << (py - down) : 0;
                }
              }
            }
          }
          const int most = MostThatFit(kind, x * M);
          for (int need = 1; need <= most; ++need) {
            EXPECT_TRUE(RowsMayHold(lines, {full, M - x}, need, oneAColumn))
                << kind.name << " side " << M << " row " << x << " need " << need;
          }
          if (code == 3) {
            EXPECT_FALSE(RowsMayHold(lines, {full, M - x}, most + 1, oneAColumn))
                << "side " << M << " row " << x;
          }
        });
      }
    }
  }
}

DiagonalsHeld HeldBy(int side) {
  DiagonalsHeld held{};
  for (int x = 0; x < side; ++x) {
    for (int y = 0; y < side; ++y) {
      if (ChessBoard[x][y] == 1) {
        held.falling[(x + y) % 2] |= std::uint64_t{1} << ((x - y + side - 1) / 2);
        held.rising[(x + y) % 2] |= std::uint64_t{1} << ((x + y) / 2);
      }
    }
  }
  return held;
}

// Checks that the matching is one of free cells from index from on, one a diagonal.
void ExpectMatchingOfFreeCells(int from, const DiagonalsHeld& held, int colour,
                               const Matching& risingOf, int size) {
  std::uint64_t risingUsed = 0;
  int pairs = 0;
  for (int f = 0; f < 64; ++f) {
    if (risingOf[f] == Unmatched) {
      continue;
    }
    ++pairs;
    // Falling index f and rising index r of one colour meet at one cell, if any.
    const int d = 2 * f - (M - 1) + (((M - 1) & 1) != colour ? 1 : 0);
    const int s = 2 * risingOf[f] + colour;
    const int x = (s + d) / 2;
    const int y = (s - d) / 2;
    ASSERT_TRUE(x >= 0 && x < M && y >= 0 && y < M && (x + y) % 2 == colour);
    EXPECT_GE(x * M + y, from);
    EXPECT_EQ(held.falling[colour] >> f & 1U, 0U);
    EXPECT_EQ(held.rising[colour] >> risingOf[f] & 1U, 0U);
    EXPECT_EQ(risingUsed >> risingOf[f] & 1U, 0U) << "a rising diagonal matched twice";
    risingUsed |= std::uint64_t{1} << risingOf[f];
  }
  EXPECT_EQ(pairs, size);
}

// For elephants, on every board up to 5 x 5, at every cell and for every placement on the
// cells before it: the matching is exactly the most pieces that still fit on each colour.
TEST(Bounds, DiagonalMatchingIsWhatStillFits) {
  const PieceRow& kind = *FindPiece(5);
  for (M = 1; M <= 5; ++M) {
    for (int from = 0; from <= M * M; ++from) {
      EveryPrefix(kind, from, [&] {
        const DiagonalsHeld held = HeldBy(M);
        for (int colour = 0; colour < 2; ++colour) {
          Matching risingOf;
          const int size = DiagonalMatching(M, from, held, colour, risingOf);
          ASSERT_EQ(size, MostThatFit(kind, from, static_cast<Colour>(colour)))
              << "side " << M << " from " << from << " colour " << colour;
          ExpectMatchingOfFreeCells(from, held, colour, risingOf, size);
        }
      });
    }
  }
}

// Larger boards, seeded random placements ahead of random cells; and every empty board up to
// 64 x 64, where one colour takes one elephant fewer than the side.
TEST(Bounds, DiagonalMatchingOnLargerBoards) {
  const PieceRow& kind = *FindPiece(5);
  std::mt19937 random(7);
  for (M = 6; M <= 7; ++M) {
    for (int trial = 0; trial < 40; ++trial) {
      ClearBoard();
      const int from = static_cast<int>(random() % (M * M + 1));
      for (int cell = 0; cell < from; ++cell) {
        ChessBoard[cell / M][cell % M] = random() % 4 == 0 ? 1 : 0;
        if (ChessBoard[cell / M][cell % M] == 1 && !kind.attackTest(cell / M, cell % M)) {
          ChessBoard[cell / M][cell % M] = 0;
        }
      }
      const DiagonalsHeld held = HeldBy(M);
      for (int colour = 0; colour < 2; ++colour) {
        EXPECT_EQ(DiagonalBound(M, from, held, colour),
                  MostThatFit(kind, from, static_cast<Colour>(colour)))
            << "side " << M << " from " << from;
      }
    }
  }
  for (int side = 1; side <= 64; ++side) {
    M = side;
    const DiagonalsHeld none{};
    const int expected = side == 1 ? 1 : 2 * side - 2;
    EXPECT_EQ(DiagonalBound(side, 0, none, 0) + DiagonalBound(side, 0, none, 1), expected)
        << "side " << side;
  }
}

// Whether a piece on (x, y) is left alone by the pieces on the board.
bool Unattacked(const PieceRow& kind, int x, int y) {
  ChessBoard[x][y] = 1;
  const bool safe = kind.attackTest(x, y);
  ChessBoard[x][y] = 0;
  return safe;
}

// For elephants, on every board up to 5 x 5, from every cell and for every placement before
// it, on each colour: walking on from there, each cell taking what keeps the most pieces that
// still fit on the colour, the first cell where a piece and an empty cell both keep it is the
// choice, and the cells that had to take a piece before it are the matched ones. The near
// search finds that choice or none.
TEST(Bounds, FirstDiagonalChoiceIsWhereBothChoicesKeepTheMost) {
  const PieceRow& kind = *FindPiece(5);
  int choices = 0;
  int nearChoices = 0;
  for (M = 1; M <= 5; ++M) {
    for (int from = 0; from <= M * M; ++from) {
      EveryPrefix(kind, from, [&] {
        const DiagonalsHeld held = HeldBy(M);
        for (int colour = 0; colour < 2; ++colour) {
          Matching risingOf;
          DiagonalMatching(M, from, held, colour, risingOf);
          const int choice = FirstDiagonalChoice(M, from, held, colour, risingOf);
          for (const bool thorough : {false, true}) {
            const int near = NearDiagonalChoice(M, from, held, colour, risingOf, thorough);
            EXPECT_TRUE(near == -1 || near == choice) << "side " << M << " from " << from;
            nearChoices += near == -1 ? 0 : 1;
          }
          std::vector<int> forced;
          int expected = M * M;
          for (int cell = from; cell < M * M && expected == M * M; ++cell) {
            const int x = cell / M;
            const int y = cell % M;
            if ((x + y) % 2 != colour || !Unattacked(kind, x, y)) {
              continue;
            }
            const int most = MostThatFit(kind, cell, static_cast<Colour>(colour));
            ChessBoard[x][y] = 1;
            const bool piece = 1 + MostThatFit(kind, cell + 1, static_cast<Colour>(colour)) == most;
            ChessBoard[x][y] = 0;
            const bool empty = MostThatFit(kind, cell + 1, static_cast<Colour>(colour)) == most;
            ASSERT_TRUE(piece || empty) << "side " << M << " cell " << cell;
            if (piece && empty) {
              expected = cell;
            } else if (piece) {
              ChessBoard[x][y] = 1;
              forced.push_back(cell);
            }
          }
          for (const int cell : forced) {
            ChessBoard[cell / M][cell % M] = 0;
          }
          ASSERT_EQ(choice, expected) << "side " << M << " from " << from << " colour " << colour;
          choices += expected < M * M ? 1 : 0;
          std::vector<int> matched;
          for (int falling = 0; falling < M; ++falling) {
            const int cell = risingOf[falling] == Unmatched
                                 ? M * M
                                 : DiagonalCell(M, colour, {falling, risingOf[falling]});
            if (cell < choice) {
              matched.push_back(cell);
            }
          }
          std::sort(matched.begin(), matched.end());
          EXPECT_EQ(matched, forced) << "side " << M << " from " << from << " colour " << colour;
        }
      });
    }
  }
  EXPECT_GT(choices, 1000) << "too few choices to tell";
  EXPECT_GT(nearChoices, 500) << "too few choices found by short searches to tell";
}

// The most pieces of a kind that still fit from a cell on beside those placed before it,
// remembered by those pieces: walks come back to the same ones many times.
class MostThatFitMemo {
public:
  explicit MostThatFitMemo(const PieceRow& kind) : kind_(kind) {}

  int operator()(int from) {
    std::uint64_t before = 0;
    for (int cell = 0; cell < from; ++cell) {
      before = before << 1U | static_cast<std::uint64_t>(ChessBoard[cell / M][cell % M]);
    }
    const auto [known, added] = known_.insert({{before, from}, 0});
    if (added) {
      known->second = MostThatFit(kind_, from);
    }
    return known->second;
  }

private:
  const PieceRow& kind_;
  std::map<std::pair<std::uint64_t, int>, int> known_;
};

// One of the walks on the whole order of side M and target N, its probe given, every board taken.
template <class OneWalk>
void WalkOnItsOwn(const PieceRow& kind, OneWalk walk, const StepProbe& probe) {
  const Case puzzle = CaseOf(kind);
  RangeEnds ends;
  const SearchLimits limits;
  const BoardVisitor takeAll = [](const Board& /*board*/) { return true; };
  std::uint64_t visited = 0;
  walk(WalkFrame{puzzle, ends, limits, takeAll, visited}, &probe);
}

// At every step of the cell walk, for every kind on boards up to 5 x 5 with every target: the
// count that cuts its branches is never below the most pieces that truly still fit.
TEST(Bounds, CellWalkNeverCountsShort) {
  for (int code = 1; code <= 5; ++code) {
    const PieceRow& kind = *FindPiece(code);
    int exact = 0;
    for (M = 1; M <= 5; ++M) {
      MostThatFitMemo most(kind);
      for (N = 1; N <= M * M; ++N) {
        ClearBoard();
        const StepProbe probe = [&](const WalkStep& step) {
          ChessBoard = *step.board;
          const int fit = most(step.cell);
          exact += step.bound == fit ? 1 : 0;
          EXPECT_GE(step.bound, fit) << kind.name << " side " << M << " target " << N << " cell "
                                     << step.cell << " placed " << step.placed;
        };
        WalkOnItsOwn(
            kind,
            [](const WalkFrame& frame, const StepProbe* given) { return CellWalk(frame, given); },
            probe);
      }
    }
    EXPECT_GT(exact, 100) << kind.name << ": too few steps where the count is tight to tell";
  }
}

// At every step of the diagonal walk on boards up to 5 x 5 with every target: its count is the
// most elephants that truly still fit, and, past the first step, still reaches the target.
TEST(Bounds, DiagonalWalkCountsExactly) {
  const PieceRow& kind = *FindPiece(5);
  int steps = 0;
  for (M = 1; M <= 5; ++M) {
    MostThatFitMemo most(kind);
    for (N = 1; N <= M * M; ++N) {
      ClearBoard();
      const StepProbe probe = [&](const WalkStep& step) {
        ++steps;
        ChessBoard = *step.board;
        EXPECT_EQ(step.bound, most(step.cell)) << "side " << M << " target " << N << " cell "
                                               << step.cell << " placed " << step.placed;
        EXPECT_TRUE(step.cell == 0 || step.placed + step.bound >= N)
            << "a branch without a board: side " << M << " target " << N << " cell " << step.cell;
      };
      WalkOnItsOwn(
          kind,
          [](const WalkFrame& frame, const StepProbe* given) { return DiagonalWalk(frame, given); },
          probe);
    }
  }
  EXPECT_GT(steps, 300) << "the walk was not probed";
}

// For horses, at every step the matching walk takes on boards up to 5 x 5 with every target:
// each count it may cut a branch with (the cells ahead less its matching, that less one for a
// cell without a mate left empty, fewer than still to place for a row known to hold no board)
// is never below the most pieces that truly still fit on the cells from there on. On boards
// this small its nearby searches for a new mate find every one there is, so the count is exact.
TEST(Bounds, MatchingWalkNeverCountsShort) {
  const PieceRow& kind = *FindPiece(4);
  int steps = 0;
  int cuts = 0;
  int loose = 0;
  for (M = 1; M <= 5; ++M) {
    MostThatFitMemo most(kind);
    for (N = 1; N <= M * M; ++N) {
      ClearBoard();
      const StepProbe probe = [&](const WalkStep& step) {
        ++steps;
        ChessBoard = *step.board;
        cuts += step.placed + step.bound < N ? 1 : 0;
        const int fit = most(step.cell);
        loose += step.bound > fit ? 1 : 0;
        EXPECT_GE(step.bound, fit) << "side " << M << " target " << N << " cell " << step.cell
                                   << " placed " << step.placed;
      };
      WalkOnItsOwn(
          kind,
          [](const WalkFrame& frame, const StepProbe* given) { return MatchingWalk(frame, given); },
          probe);
    }
  }
  EXPECT_GT(steps, 1000) << "the walk was not probed";
  EXPECT_GT(cuts, 100) << "too few counts that cut to tell";
  EXPECT_EQ(loose, 0) << "steps whose count a new mate missed left above what fits";
}

} // namespace
