// Exact counts against the walk that hands over every board, and against published counts.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "board/chess_board.h"
#include "count/count.h"
#include "estimate/sizing.h"
#include "main/dialogue.h"
#include "rules/rules.h"
#include "search/search.h"
#include "search_support.h"
#include "test_support.h"

namespace {

void ExpectSameAsTheWalk(const PieceRow& kind, int side, int target) {
  const std::optional<mpz_class> counted = CountExactly({&kind, side, target});
  ASSERT_TRUE(counted.has_value()) << kind.name << " " << side << " / " << target;
  EXPECT_EQ(counted->get_str(), std::to_string(Walked(kind, side, target)))
      << kind.name << " " << side << " / " << target;
}

// Every kind with an exact method at every target: every target up to side 6, both ends of the
// range at 8; queens, counted exactly at the maximum only, up to 12.
TEST(ExactCount, IsWhatTheWalkHandsOver) {
  for (const int code : {2, 3, 4, 5}) {
    const PieceRow& kind = *FindPiece(code);
    for (const int side : {-2, 0, 2, 4, 6}) {
      const int max = static_cast<int>(kind.maximum(side));
      for (int target = -1; target <= max; ++target) {
        ExpectSameAsTheWalk(kind, side, target);
      }
    }
    const int max = static_cast<int>(kind.maximum(8));
    for (const int target : {0, 1, 2, max - 1, max}) {
      ExpectSameAsTheWalk(kind, 8, target);
    }
  }
  const PieceRow& queen = *FindPiece(1);
  for (int side = 2; side <= 12; side += 2) {
    ExpectSameAsTheWalk(queen, side, side);
  }
  // Below the maximum, queens are walked: no exact count claimed.
  EXPECT_FALSE(CountExactly({&queen, 8, 7}).has_value());
  EXPECT_FALSE(CountExactly({&queen, 18, 18}).has_value());
}

// The kinds counted over rows reach every target where the rows a step reaches take 16 cells
// (kings to 16, horses to 8), and past that where few states of those rows stay within reach
// of the target (few pieces, or nearly the most the board holds), but not in between. Past 16
// cells the counts are those of inclusion and exclusion at 3 pieces, and of the walk.
TEST(ExactCount, ReachesPastSixteenCellsNearEitherEnd) {
  const PieceRow& king = *FindPiece(2);
  const PieceRow& horse = *FindPiece(4);
  EXPECT_TRUE(CountExactly({&king, 16, 40}).has_value());
  EXPECT_TRUE(CountExactly({&horse, 8, 16}).has_value());
  EXPECT_FALSE(CountExactly({&king, 32, 250}).has_value());
  EXPECT_FALSE(CountExactly({&horse, 16, 60}).has_value());
  for (const auto& [kind, side] : {std::pair{&king, 18}, std::pair{&horse, 10}}) {
    const std::optional<mpz_class> byRows = CountByRows({kind, side, 3}, nullptr);
    ASSERT_TRUE(byRows.has_value()) << kind->name;
    EXPECT_EQ(*byRows, *CountSmallTarget({kind, side, 3})) << kind->name;
  }
  for (const int target : {47, 48, 49, 50}) {
    ExpectSameAsTheWalk(horse, 10, target);
  }
}

std::string Count(int code, int side, int target) {
  const std::optional<mpz_class> counted = CountExactly({FindPiece(code), side, target});
  return counted ? counted->get_str() : "none";
}

// Published counts. Rooks at the maximum: n!. Elephants (bishops) at the maximum: 2^n.
TEST(ExactCount, MatchesPublishedCountsAtTheMaximum) {
  mpz_class factorial = 1;
  for (int side = 2; side <= LargestSize; side += 2) {
    factorial *= (side - 1) * side;
    EXPECT_EQ(Count(3, side, side), factorial.get_str()) << side;
    EXPECT_EQ(Count(5, side, 2 * side - 2), mpz_class(mpz_class(1) << side).get_str()) << side;
  }
  // Kings, one in each 2 x 2 block of a 2n x 2n board: OEIS A018807.
  const std::vector<std::string> kings = {
      "4", "79", "3600", "281571", "32572756", "5109144543", "1027533353168", "254977173389319"};
  for (std::size_t i = 0; i < kings.size(); ++i) {
    const int side = 2 * static_cast<int>(i + 1);
    EXPECT_EQ(Count(2, side, side * side / 4), kings[i]) << side;
  }
  // Queens: OEIS A000170.
  const std::vector<std::string> queens = {"0",   "2",     "4",      "92",
                                           "724", "14200", "365596", "14772512"};
  for (std::size_t i = 0; i < queens.size(); ++i) {
    const int side = 2 * static_cast<int>(i + 1);
    EXPECT_EQ(Count(1, side, side), queens[i]) << side;
  }
}

// Kings by number of kings on 4 x 4, OEIS A193580 (1, 16, 78, 140, 79); two horses (knights)
// on 8 x 8, 1,848; two kings on 8 x 8, all pairs less the 210 that touch, 1,806.
TEST(ExactCount, MatchesPublishedCountsBelowTheMaximum) {
  const std::vector<std::string> kings = {"1", "16", "78", "140", "79"};
  for (std::size_t target = 0; target < kings.size(); ++target) {
    EXPECT_EQ(Count(2, 4, static_cast<int>(target)), kings[target]) << target;
  }
  EXPECT_EQ(Count(4, 8, 2), "1848");
  EXPECT_EQ(Count(2, 8, 2), "1806");
}

// Counts by pieces on oblong boards, wider and taller, against every set of cells tried.
TEST(ExactCount, ByPiecesOnOblongBoardsMatchesBruteForce) {
  for (const int code : {2, 4}) {
    const PieceRow& kind = *FindPiece(code);
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{3, 5}, {5, 3}, {4, 1}}) {
      const int cells = width * height;
      std::vector<std::uint64_t> expected(static_cast<std::size_t>(cells) + 1, 0);
      for (std::uint32_t set = 0; set < (1U << cells); ++set) {
        bool alone = true;
        for (int cell = 0; cell < cells && alone; ++cell) {
          if ((set >> cell & 1U) == 0) {
            continue;
          }
          const int x = cell / width;
          const int y = cell % width;
          for (int i = 0; i < kind.attacks.count; ++i) {
            const int cx = x + kind.attacks.steps[i].dx;
            const int cy = y + kind.attacks.steps[i].dy;
            if (cx >= 0 && cx < height && cy >= 0 && cy < width &&
                (set >> (cx * width + cy) & 1U) != 0) {
              alone = false;
            }
          }
        }
        if (alone) {
          ++expected[static_cast<std::size_t>(__builtin_popcount(set))];
        }
      }
      const auto counted = CountsByPieces(kind, width, height, cells);
      ASSERT_TRUE(counted.has_value());
      for (int pieces = 0; pieces <= cells; ++pieces) {
        EXPECT_EQ((*counted)[static_cast<std::size_t>(pieces)].get_str(),
                  std::to_string(expected[static_cast<std::size_t>(pieces)]))
            << kind.name << " " << width << " x " << height << " with " << pieces;
      }
    }
  }
}

// Kings down one column of 200 cells: k of them fit in C(201 - k, k) ways, past 128 bits
// around k = 55, so the counts are redone in GMP.
TEST(ExactCount, ByPiecesPast128Bits) {
  constexpr int Height = 200;
  const auto counted = CountsByPieces(*FindPiece(2), 1, Height, Height);
  ASSERT_TRUE(counted.has_value());
  for (int kings = 0; kings <= Height; ++kings) {
    mpz_class ways = 0;
    if (kings <= Height + 1 - kings) {
      mpz_bin_uiui(ways.get_mpz_t(), static_cast<unsigned long>(Height + 1 - kings),
                   static_cast<unsigned long>(kings));
    }
    EXPECT_EQ((*counted)[static_cast<std::size_t>(kings)], ways) << kings;
  }
}

// Targets 1 to 3 over the attack graph, for every kind and every side up to 8 (odd ones too),
// against every set of cells the validator accepts; queens, whom no other method counts below
// the maximum, against the walk at 10.
TEST(SmallTarget, IsEverySetTheValidatorAccepts) {
  for (int code = 1; code <= 5; ++code) {
    const PieceRow& kind = *FindPiece(code);
    for (int side = 1; side <= 8; ++side) {
      M = side;
      const int cells = side * side;
      std::vector<std::uint64_t> accepted(4, 0);
      const auto tryCells = [&](std::initializer_list<int> set) {
        ClearBoard();
        for (const int cell : set) {
          ChessBoard[cell / side][cell % side] = 1;
        }
        sum = 0;
        if (kind.validator() == static_cast<int>(set.size())) {
          ++accepted[set.size()];
        }
      };
      for (int a = 0; a < cells; ++a) {
        tryCells({a});
        for (int b = a + 1; b < cells; ++b) {
          tryCells({a, b});
          for (int c = b + 1; c < cells; ++c) {
            tryCells({a, b, c});
          }
        }
      }
      for (int target = 1; target <= 3; ++target) {
        const std::optional<mpz_class> counted = CountSmallTarget({&kind, side, target});
        ASSERT_TRUE(counted.has_value());
        EXPECT_EQ(counted->get_str(), std::to_string(accepted[static_cast<std::size_t>(target)]))
            << kind.name << " " << side << " / " << target;
      }
    }
  }
  for (int target = 1; target <= 3; ++target) {
    ExpectSameAsTheWalk(*FindPiece(1), 10, target);
  }
}

// The same against the other exact methods where they reach furthest: rooks and elephants on
// 64 x 64, kings on 16 x 16 and horses on 8 x 8 over rows.
TEST(SmallTarget, IsWhatTheOtherMethodsCount) {
  const std::pair<int, int> reach[] = {{3, 64}, {5, 64}, {2, 16}, {4, 8}};
  for (const auto& [code, side] : reach) {
    const PieceRow& kind = *FindPiece(code);
    for (int target = 1; target <= 3; ++target) {
      const mpz_class other = code == 3   ? CountRooks(side, target)
                              : code == 5 ? CountElephants(side, target)
                                          : *CountByRows({&kind, side, target}, nullptr);
      EXPECT_EQ(CountSmallTarget({&kind, side, target}), other)
          << kind.name << " " << side << " / " << target;
    }
  }
  EXPECT_FALSE(CountSmallTarget({FindPiece(1), 64, 4}).has_value());
}

// Every count that runs beside a writing run ends with nothing once its stop flag is set: one
// set before it starts, and one set while it runs (a count that ignored it would give its
// number, a second or so later).
TEST(ExactCount, StopEndsTheCountsThatRunBesideARun) {
  const PieceRow& queen = *FindPiece(1);
  const PieceRow& king = *FindPiece(2);
  const std::pair<const char*, std::function<bool(const std::atomic<bool>*)>> counts[] = {
      {"queens 16 by symmetry",
       [&](const std::atomic<bool>* stop) {
         return CountExactly({&queen, 16, 16}, stop).has_value();
       }},
      {"kings 16 / 40 over rows",
       [&](const std::atomic<bool>* stop) {
         return CountExactly({&king, 16, 40}, stop).has_value();
       }},
      {"kings 16 x 16 by pieces",
       [&](const std::atomic<bool>* stop) {
         return CountsByPieces(king, 16, 16, 64, stop).has_value();
       }},
  };
  for (const auto& [name, count] : counts) {
    const std::atomic<bool> before{true};
    EXPECT_FALSE(count(&before)) << name;
    std::atomic<bool> during{false};
    std::thread stopper([&during] {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      during = true;
    });
    EXPECT_FALSE(count(&during)) << name;
    stopper.join();
  }
}

TEST(SizingLine, GivesEachFormAsTheUserReadsIt) {
  Sizing exact;
  exact.boards = mpz_class("18446744073709551616");
  EXPECT_EQ(SizingLine(exact, 8258), "18446744073709551616 boards, 152333212560693477244928 bytes");
  Sizing atLeast;
  atLeast.form = SizingForm::AtLeast;
  atLeast.boards = 177098;
  EXPECT_EQ(SizingLine(atLeast, 822), "at least 177098 boards, at least 145574556 bytes");
  Sizing about;
  about.form = SizingForm::Estimate;
  about.estimate = 2.2834e14L;
  about.low = 2.2471e14L;
  about.high = 2.3149e14L;
  // The interval rounded outwards, so that it holds all the unrounded one holds.
  EXPECT_EQ(SizingLine(about, 1280),
            "about 2.28e14 boards, about 2.92e17 bytes (95% between 2.24e14 and 2.32e14 boards)");
  EXPECT_EQ(Scientific(9.996e9L), "1.00e10");
  EXPECT_EQ(Scientific(1.5e1232L), "1.50e1232");
  EXPECT_EQ(Scientific(3.0L), "3.00e0");
  EXPECT_EQ(Scientific(9.991e9L, Rounding::Up), "1.00e10");
  EXPECT_EQ(Scientific(9.999e9L, Rounding::Down), "9.99e9");
  EXPECT_EQ(Scientific(1.234e1232L, Rounding::Down), "1.23e1232");
  EXPECT_EQ(Scientific(1.234e1232L, Rounding::Up), "1.24e1232");
  EXPECT_EQ(Scientific(7.0L, Rounding::Up), "7.00e0");
  // Next to a power of ten, where log10 comes out at the power: a low end never rounds up.
  for (const long double power : {1e3L, 1e6L, 1e30L}) {
    const long double below = std::nextafter(power, 0.0L);
    const long double above = std::nextafter(power, 2 * power);
    const std::string exponent = std::to_string(std::lround(std::log10(power)));
    EXPECT_EQ(Scientific(below, Rounding::Down),
              "9.99e" + std::to_string(std::lround(std::log10(power)) - 1));
    EXPECT_EQ(Scientific(below, Rounding::Up), "1.00e" + exponent);
    EXPECT_EQ(Scientific(above, Rounding::Down), "1.00e" + exponent);
    EXPECT_EQ(Scientific(above, Rounding::Up), "1.01e" + exponent);
  }
}

} // namespace
