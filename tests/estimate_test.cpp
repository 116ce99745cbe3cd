#include "estimate/estimate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <thread>
#include <vector>

#include "board/chess_board.h"
#include "count/count.h"
#include "estimate/block_bound.h"
#include "estimate/estimate_statistics.h"
#include "search_support.h"

namespace {

constexpr int Queen = 1;
constexpr int King = 2;
constexpr int Rook = 3;
constexpr int Horse = 4;
constexpr int Elephant = 5;
constexpr double TestEffort = 0.1; // a tenth of the program's work keeps the sanitized runs short

struct EstimateCase {
  int code;
  int side;
  int target;
};

void PrintTo(const EstimateCase& c, std::ostream* os) {
  *os << FindPiece(c.code)->name << " " << c.side << " / " << c.target;
}

// Counts by number of pieces on a width x height block, every subset tried.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::optional<std::vector<mpz_class>> BruteBlock(const PieceRow& kind, int width, int height,
                                                 int maxPieces) {
  const int cells = width * height;
  std::vector<mpz_class> counts(maxPieces + 1);
  for (std::uint32_t set = 0; set < (1U << cells); ++set) {
    bool safe = true;
    for (int cell = 0; cell < cells && safe; ++cell) {
      if (((set >> cell) & 1U) == 0) {
        continue;
      }
      const int x = cell / width;
      const int y = cell % width;
      for (int i = 0; i < kind.attacks.count && safe; ++i) {
        const int cx = x + kind.attacks.steps[i].dx;
        const int cy = y + kind.attacks.steps[i].dy;
        safe = cx < 0 || cx >= height || cy < 0 || cy >= width ||
               ((set >> (cx * width + cy)) & 1U) == 0;
      }
    }
    const int pieces = __builtin_popcount(set);
    if (safe && pieces <= maxPieces) {
      ++counts[pieces];
    }
  }
  return counts;
}

// The exact count, from the counting methods or, where they give none, the search's boards.
mpz_class Exact(const EstimateCase& c) { return KnownCount(*FindPiece(c.code), c.side, c.target); }

class EstimateCoverage : public ::testing::TestWithParam<EstimateCase> {};

// The interval, where one is given, holds the exact count and is as narrow as it claims; the
// lower bound never passes the count.
TEST_P(EstimateCoverage, IntervalHoldsTheExactCount) {
  const EstimateCase c = GetParam();
  const mpz_class exact = Exact(c);
  const Estimate estimate = EstimateCount({FindPiece(c.code), c.side, c.target}, TestEffort);
  EXPECT_LE(estimate.atLeast, exact);
  ASSERT_TRUE(estimate.interval) << "estimate " << estimate.boards;
  EXPECT_LE(estimate.low, exact.get_d());
  EXPECT_GE(estimate.high, exact.get_d());
  EXPECT_LE(estimate.low, estimate.boards);
  EXPECT_GE(estimate.high, estimate.boards);
  constexpr double Widest = 0.1; // of the estimate, either way, at this effort
  EXPECT_LE(estimate.high - estimate.low, 2 * Widest * estimate.boards);
}

INSTANTIATE_TEST_SUITE_P(Estimate, EstimateCoverage,
                         ::testing::Values(EstimateCase{Queen, 8, 8}, EstimateCase{Queen, 10, 4},
                                           EstimateCase{Queen, 12, 12}, EstimateCase{Rook, 8, 5},
                                           EstimateCase{Elephant, 8, 7},
                                           EstimateCase{Elephant, 10, 18}, EstimateCase{King, 8, 5},
                                           EstimateCase{King, 12, 20}, EstimateCase{King, 8, 16},
                                           EstimateCase{King, 12, 36}, EstimateCase{King, 16, 64},
                                           EstimateCase{Horse, 8, 20}, EstimateCase{Horse, 6, 9}));

// Past the sides the exact methods reach: A000170 (queens at the maximum) gives 16 x 16
// 14,772,512 and 20 x 20 39,029,188,884.
TEST(Estimate, QueensAtTheMaximumHoldPublishedCounts) {
  for (const auto& [side, count] : {std::pair{16, 14772512.0}, std::pair{20, 39029188884.0}}) {
    const Estimate estimate = EstimateCount({FindPiece(Queen), side, side}, TestEffort);
    ASSERT_TRUE(estimate.interval) << side;
    EXPECT_LE(estimate.low, count) << side;
    EXPECT_GE(estimate.high, count) << side;
  }
}

// Again, and on 1, 3 and 16 threads in place of 2: the same figures.
TEST(Estimate, SameCaseSameResult) {
  for (const EstimateCase c :
       {EstimateCase{Queen, 20, 12}, EstimateCase{King, 20, 60}, EstimateCase{Horse, 30, 100}}) {
    const Estimate first = EstimateCount({FindPiece(c.code), c.side, c.target}, TestEffort);
    for (const int threads : {2, 1, 3, 16}) {
      const Estimate again =
          EstimateCount({FindPiece(c.code), c.side, c.target}, TestEffort, nullptr, threads);
      EXPECT_EQ(first.boards, again.boards) << threads;
      EXPECT_EQ(first.interval, again.interval);
      EXPECT_EQ(first.low, again.low);
      EXPECT_EQ(first.high, again.high);
      EXPECT_EQ(first.atLeast, again.atLeast);
    }
  }
}

// Kings one square in eight short of the maximum: the square-by-square walk meets dead ends
// unevenly and its runs disagree beyond their spread; the blocks still bound the count.
TEST(Estimate, HeavyTailedWalkGivesNoIntervalButABound) {
  const EstimateCase c{King, 16, 56};
  const Estimate estimate = EstimateCount({FindPiece(c.code), c.side, c.target}, TestEffort);
  EXPECT_FALSE(estimate.interval);
  EXPECT_GT(estimate.atLeast, 0);
  EXPECT_LE(estimate.atLeast, Exact(c));
}

// Kings at the maximum past the exact methods' reach: A018807 gives 28 x 28 about 1.5e30.
TEST(Estimate, KingsAtTheMaximumNearThePublishedCount) {
  const Estimate estimate = EstimateCount({FindPiece(King), 28, 196}, TestEffort);
  constexpr double Published = 1.5e30;
  constexpr double Apart = 0.2; // the published figure's two digits, and the estimate's spread
  EXPECT_NEAR(estimate.boards / Published, 1, Apart);
  EXPECT_GT(estimate.atLeast, 0);
  EXPECT_LT(estimate.atLeast.get_d(), Published);
}

// A stop already set ends the estimate with nothing to show: no estimate, no interval, no
// bound (a full one gives all three for queens on 64 x 64 but the bound). Not timed: the
// machines are shared, and a sanitized run under load took 0.38 s for it.
TEST(Estimate, StopEndsItEarly) {
  const std::atomic<bool> stop{true};
  const Estimate estimate = EstimateCount({FindPiece(Queen), 64, 64}, &stop);
  EXPECT_FALSE(estimate.interval);
  EXPECT_EQ(estimate.boards, 0);
  EXPECT_EQ(estimate.atLeast, 0);
}

// A stop set while the estimate works out its lower bound (kings on 16 x 16 count their one
// block whole, a large part of a second) ends it with nothing as well.
TEST(Estimate, StopReachesTheLowerBound) {
  std::atomic<bool> stop{false};
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
  });
  constexpr double Tiny = 1e-6; // the walks end at once, the bound is what runs
  const Estimate estimate = EstimateCount({FindPiece(King), 16, 40}, Tiny, &stop);
  stopper.join();
  EXPECT_FALSE(estimate.interval);
  EXPECT_EQ(estimate.boards, 0);
  EXPECT_EQ(estimate.atLeast, 0);
}

// Counts past a double's range are held: horses on 64 x 64 with 1000 of them.
TEST(Estimate, HugeCountsAreHeld) {
  const Estimate estimate = EstimateCount({FindPiece(Horse), 64, 1000}, TestEffort);
  EXPECT_GT(estimate.boards, static_cast<long double>(std::numeric_limits<double>::max()));
  EXPECT_TRUE(std::isfinite(estimate.boards));
  const mpz_class oneColour = estimate.atLeast;
  EXPECT_GT(oneColour, 0);
}

// The summary of sixteen runs, the even ones from one thread and the odd from the other: an
// interval only where they agree, and one that then holds their mean.
TEST(Estimate, SummaryBacksAnIntervalOnlyWhereTheRunsAgree) {
  // Runs close to 1000, a little spread and no pattern between the threads.
  std::vector<long double> agreeing;
  for (int i = 0; i < 16; ++i) {
    // NOLINTNEXTLINE(performance-inefficient-vector-operation)
    agreeing.push_back(1000 + 7 * ((i * 5) % 16) - 52.5L);
  }
  struct EstimateCase {
    const char* what;
    std::vector<long double> runs;
    bool interval;
  };
  std::vector<EstimateCase> cases = {{"agreeing", agreeing, true}};
  // One thread's runs a fifth above the other's: a seeding or a race fault.
  std::vector<long double> halves = agreeing;
  for (std::size_t i = 1; i < halves.size(); i += 2) {
    halves[i] *= 1.2L;
  }
  cases.push_back({"halves apart", halves, false});
  std::vector<long double> zero = agreeing;
  zero[3] = 0;
  cases.push_back({"a run found nothing", zero, false});
  std::vector<long double> heavy = agreeing;
  heavy[5] = 8000;
  cases.push_back({"a run carries a third", heavy, false});
  std::vector<long double> spread;
  for (int i = 0; i < 16; ++i) {
    // NOLINTNEXTLINE(performance-inefficient-vector-operation)
    spread.push_back(i % 4 == 0 ? 300 : i % 4 == 1 ? 3000 : i % 4 == 2 ? 1000 : 1200);
  }
  cases.push_back({"logarithms far apart", spread, false});
  for (const EstimateCase& c : cases) {
    Estimate estimate;
    Summarise(c.runs, estimate);
    long double sum = 0;
    for (const long double run : c.runs) {
      sum += run;
    }
    EXPECT_EQ(estimate.boards, sum / 16) << c.what;
    EXPECT_EQ(estimate.interval, c.interval) << c.what;
    if (c.interval) {
      EXPECT_LT(estimate.low, estimate.boards) << c.what;
      EXPECT_GT(estimate.high, estimate.boards) << c.what;
    }
  }
}

class EstimateBlockBound : public ::testing::TestWithParam<EstimateCase> {};

// Blocks of three columns at most: each block counted by brute force, the bound checked against
// the exact count at every target.
TEST_P(EstimateBlockBound, NeverPassesTheExactCount) {
  const EstimateCase c = GetParam();
  const PieceRow& kind = *FindPiece(c.code);
  constexpr int Narrow = 3;
  for (int target = 1; target <= kind.maximum(c.side); ++target) {
    const mpz_class bound = BlockLowerBound({&kind, c.side, target}, Narrow, BruteBlock);
    EXPECT_LE(bound, Exact({c.code, c.side, target})) << target;
    EXPECT_GE(bound, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Estimate, EstimateBlockBound,
                         ::testing::Values(EstimateCase{King, 6, 0}, EstimateCase{King, 8, 0},
                                           EstimateCase{Horse, 6, 0}, EstimateCase{Horse, 8, 0}));

// Odd blocks and one even block, one empty line apart, keep the kings' maximum in reach.
TEST(Estimate, KingBlocksKeepTheMaximum) {
  const PieceRow& king = *FindPiece(King);
  for (const int side : {6, 8, 10}) {
    constexpr int Narrow = 3;
    EXPECT_GT(BlockLowerBound({&king, side, side * side / 4}, Narrow, BruteBlock), 0) << side;
  }
}

// Horses: one colour's cells hold any number of them, so at the maximum both colourings count.
TEST(Estimate, HorsesAtTheMaximumHaveBothColourings) {
  const PieceRow& horse = *FindPiece(Horse);
  constexpr int Narrow = 3;
  EXPECT_EQ(BlockLowerBound({&horse, 8, 32}, Narrow, BruteBlock), 2);
  EXPECT_EQ(Exact({Horse, 8, 32}), 2);
}

} // namespace
