// A run cut into parts: the parts' boards, in order, are the whole run's; their sizes hold
// them; the cut points follow from the case alone.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/chess_board.h"
#include "count/boards_before.h"
#include "count/count.h"
#include "count/reach_table.h"
#include "estimate/estimate_models.h"
#include "main/dialogue.h"
#include "parts/cut_points.h"
#include "parts/sample_plan.h"
#include "search/range.h"
#include "search/search.h"
#include "search_support.h"

namespace {

struct PartCase {
  int code;
  int side;
  int target;
};

// Every pair of one of first and one of second.
std::vector<std::pair<int, bool>> Combine(const std::vector<int>& first,
                                          const std::vector<bool>& second) {
  std::vector<std::pair<int, bool>> pairs;
  for (const int one : first) {
    for (const bool other : second) {
      pairs.emplace_back(one, other);
    }
  }
  return pairs;
}

void PrintTo(const PartCase& c, std::ostream* os) {
  *os << FindPiece(c.code)->name << ' ' << c.side << " / " << c.target;
}

const PieceRow& Row(const PartCase& c) { return *FindPiece(c.code); }

// The boards of a whole run, or of a stretch of it, as placements in the order handed over.
std::vector<Placement> Boards(const PartCase& c, const BoardRange* range = nullptr) {
  std::vector<Placement> boards;
  EXPECT_TRUE(Walk({&Row(c), c.side, c.target}, range != nullptr ? *range : BoardRange{}, {},
                   [&boards](const Board& board) {
                     boards.push_back(PlacementOf(board));
                     return true;
                   }));
  return boards;
}

class PartsOfARun : public testing::TestWithParam<PartCase> {};

// Every kind at its maximum and below: N = 1, 2, 3 and 7 parts and more parts than boards.
// Each part's boards follow the last part's, they make up the whole run, and a part sized
// exactly holds that many; an estimated part's interval holds its count.
TEST_P(PartsOfARun, ConcatenatedAreTheWholeRun) {
  const PartCase& c = GetParam();
  const std::vector<Placement> whole = Boards(c);
  ASSERT_FALSE(whole.empty());
  std::vector<int> counts{1, 2, 3, 7};
  if (whole.size() <= 100) {
    counts.push_back(static_cast<int>(whole.size()) + 3);
  }
  // Cut at the boards, as a run whose walk is short is, and at prefixes, as a long run is.
  for (const auto& [parts, walk] : Combine(counts, {true, false})) {
    SCOPED_TRACE(std::to_string(parts) + (walk ? " parts, cut at boards" : " parts, at prefixes"));
    const PartPlan plan = PlanParts({&Row(c), c.side, c.target}, parts, 2, walk);
    std::uint64_t least = whole.size();
    std::uint64_t most = 0;
    std::vector<Placement> joined;
    mpz_class exactSum = 0;
    bool allExact = true;
    int empty = 0;
    for (int part = 1; part <= parts; ++part) {
      const BoardRange range = PartRange(plan, part);
      const std::vector<Placement> boards = Boards(c, &range);
      joined.insert(joined.end(), boards.begin(), boards.end());
      empty += boards.empty() ? 1 : 0;
      least = std::min<std::uint64_t>(least, boards.size());
      most = std::max<std::uint64_t>(most, boards.size());
      const Sizing size = SizePart(plan, part);
      if (size.form == SizingForm::Exact) {
        EXPECT_EQ(size.boards, boards.size()) << "part " << part;
        exactSum += size.boards;
      } else {
        allExact = false;
        EXPECT_LE(size.boards, boards.size()) << "part " << part << ": the proven bound";
        if (size.form == SizingForm::Estimate) {
          EXPECT_LE(size.low, boards.size()) << "part " << part;
          EXPECT_GE(size.high, boards.size()) << "part " << part;
        }
      }
    }
    EXPECT_EQ(joined, whole);
    // Runs this short are cut at their boards unless every prefix is counted.
    const bool counted =
        Row(c).prefixCount == PrefixCount::Formula ||
        RowCompletions::Make({&Row(c), c.side, c.target}) ||
        (Row(c).prefixCount == PrefixCount::EdgeAtMaximum && c.target == Row(c).maximum(c.side));
    EXPECT_EQ(plan.atBoards, walk && !counted);
    if (allExact) {
      EXPECT_EQ(exactSum, whole.size());
    }
    if (parts > static_cast<int>(whole.size())) {
      EXPECT_GE(empty, parts - static_cast<int>(whole.size()));
    }
    if (plan.atBoards) {
      EXPECT_TRUE(allExact);
      EXPECT_LE(most, least + 1) << "parts cut at the boards differ by a board at most";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PartsOfARun,
                         testing::Values(PartCase{1, 8, 8}, PartCase{1, 6, 4}, PartCase{2, 6, 9},
                                         PartCase{2, 6, 5}, PartCase{3, 6, 6}, PartCase{3, 6, 3},
                                         PartCase{4, 6, 18}, PartCase{4, 6, 5}, PartCase{5, 6, 10},
                                         PartCase{5, 6, 7}, PartCase{3, 2, 1}));

// The empty board alone (a target of 0) and a run without boards cut into parts.
TEST(PartsOfARun, RunsOfOneBoardOrNone) {
  for (const PartCase& c : {PartCase{1, 4, 0}, PartCase{1, 2, 2}, PartCase{2, 0, 0}}) {
    SCOPED_TRACE(testing::PrintToString(c));
    const std::vector<Placement> whole = Boards(c);
    std::vector<Placement> joined;
    for (int part = 1; part <= 3; ++part) {
      const BoardRange range = PartRange(PlanParts({&Row(c), c.side, c.target}, 3), part);
      const std::vector<Placement> boards = Boards(c, &range);
      joined.insert(joined.end(), boards.begin(), boards.end());
    }
    EXPECT_EQ(joined, whole);
  }
}

// Cases whose prefixes are partly estimated, so that the seeded walks and the threads that
// share them show in the plan. A tenth of the program's planning keeps the sanitized runs short;
// the plan is coarser, and as much the case's alone.
class CutPoints : public testing::TestWithParam<PartCase> {};

TEST_P(CutPoints, FollowFromTheCaseAlone) {
  const PartCase& c = GetParam();
  constexpr int Parts = 8;
  constexpr double Effort = 0.1;
  const PartPlan first = PlanParts({&Row(c), c.side, c.target}, Parts, 2, false, Effort);
  bool estimated = false;
  for (const PrefixSize& size : first.prefixes) {
    estimated = estimated || !size.exact;
  }
  EXPECT_TRUE(estimated) << "the case no longer exercises the estimate";
  for (const int threads : {2, 1}) {
    SCOPED_TRACE(threads);
    const PartPlan again = PlanParts({&Row(c), c.side, c.target}, Parts, threads, false, Effort);
    EXPECT_EQ(again.firsts, first.firsts);
    ASSERT_EQ(again.prefixes.size(), first.prefixes.size());
    for (std::size_t i = 0; i < first.prefixes.size(); ++i) {
      EXPECT_EQ(again.prefixes[i].start, first.prefixes[i].start) << i;
      EXPECT_EQ(again.prefixes[i].estimate, first.prefixes[i].estimate) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Estimated, CutPoints,
                         testing::Values(PartCase{1, 16, 16}, PartCase{2, 18, 40},
                                         PartCase{4, 12, 20}, PartCase{5, 16, 29},
                                         PartCase{2, 24, 144}));

// The estimated prefixes' sizes add up to about the run's boards: the walks' resampled product
// is unbiased, so a plan of many prefixes lands near the count, while an estimator that drops
// a unit's choices or a walk's weight falls orders of magnitude off.
TEST(CutPoints, EstimatesAddUpToAboutTheRun) {
  for (const PartCase& c : {PartCase{1, 12, 12}, PartCase{5, 10, 17}}) {
    SCOPED_TRACE(testing::PrintToString(c));
    const PartPlan plan = PlanParts({&Row(c), c.side, c.target}, 8, 2, false);
    long double total = 0;
    bool estimated = false;
    for (const PrefixSize& size : plan.prefixes) {
      total += size.estimate;
      estimated = estimated || !size.exact;
    }
    EXPECT_TRUE(estimated) << "the case no longer exercises the estimate";
    const auto boards = static_cast<long double>(Walked(Row(c), c.side, c.target));
    EXPECT_GT(total, 0.7L * boards);
    EXPECT_LT(total, 1.4L * boards);
  }
}

// Cut in rounds, a prefix whose estimate came out at several parts' shares (queens' and kings'
// walks at the maximum put a few heavy estimates among light ones) takes a part of its own: the
// parts around it are not left empty while there are prefixes enough for every part. A tenth of
// the program's planning, as 1,000 parts, left 47 parts of kings 24 x 24 and 68 of queens 24 x
// 24 empty.
TEST(CutPoints, EveryPartHoldsAPrefix) {
  constexpr int Parts = 1000;
  constexpr double Effort = 0.1;
  for (const PartCase& c : {PartCase{2, 24, 144}, PartCase{1, 24, 24}}) {
    SCOPED_TRACE(testing::PrintToString(c));
    const PartPlan plan = PlanParts({&Row(c), c.side, c.target}, Parts, 2, false, Effort);
    ASSERT_GE(plan.prefixes.size(), static_cast<std::size_t>(Parts));
    for (int part = 1; part <= Parts; ++part) {
      EXPECT_LT(plan.firsts[part - 1], plan.firsts[part]) << "part " << part << " is empty";
      EXPECT_GT(SizePart(plan, part).estimate, 0) << "part " << part;
    }
  }
}

// A run of few boards in a vast tree (horses 64 x 64 with 2047: 4100 boards) is walked within
// the allowance and cut at its boards, not left whole in part 1.
TEST(CutPoints, AFewBoardsInAVastTreeAreCutAtTheirBoards) {
  const PartCase horses{4, 64, 2047};
  const PartPlan plan = PlanParts({&Row(horses), horses.side, horses.target}, 4);
  EXPECT_TRUE(plan.atBoards);
  for (int part = 1; part <= 4; ++part) {
    const Sizing size = SizePart(plan, part);
    EXPECT_EQ(size.form, SizingForm::Exact);
    EXPECT_EQ(size.boards, 1025) << "part " << part;
  }
}

// The rounds split the prefixes whose estimates came out heavy and keep those that came out
// light, so that the estimates they end with err low; sized again by walks that nothing chose
// them by, the parts of queens 22 x 22 at the maximum sum to the published count (OEIS A000170:
// 2691008701644) within 1.5%, where the rounds' own estimates fell 2.5% short.
TEST(SizePart, QueensPartsSumToTheCount) {
  const PartPlan plan = PlanParts({FindPiece(1), 22, 22}, 16, 2, false);
  long double sum = 0;
  for (int part = 1; part <= 16; ++part) {
    sum += SizePart(plan, part).estimate;
  }
  EXPECT_NEAR(static_cast<double>(sum / 2691008701644.0L), 1.0, 0.015);
}

// --count --part gives every estimated part its estimate, and the parts' estimates sum to the
// run's boards within 5%: queens 16 x 16 at the maximum, walked a row at a time (OEIS A000170:
// 14772512 boards), and elephants 16 x 16 with 20, walked a falling diagonal at a time (their
// exact count).
TEST(SizePart, EstimatedPartsSumToTheCount) {
  for (const auto& [c, count] : {std::pair{PartCase{1, 16, 16}, mpz_class(14772512)},
                                 std::pair{PartCase{5, 16, 20}, CountElephants(16, 20)}}) {
    SCOPED_TRACE(testing::PrintToString(c));
    const PartPlan plan = PlanParts({&Row(c), c.side, c.target}, 8, 2, false);
    long double sum = 0;
    for (int part = 1; part <= 8; ++part) {
      const Sizing size = SizePart(plan, part);
      EXPECT_EQ(size.form, SizingForm::About) << "part " << part;
      sum += size.estimate;
    }
    EXPECT_NEAR(static_cast<double>(sum / ToLongDouble(count)), 1.0, 0.05);
  }
}

// Where every prefix is counted, each cut is found by descending to its share of the boards:
// none empty and none above 1.25 times the mean wherever the run has 1,000 boards a part, as 2,
// 4, 64 and 1,000 parts, over a grid of kinds, sides and targets (past 16 cells a row, the
// transfer within reach counts the prefixes of few pieces and of nearly the most), horses 8 x 8
// with 20 as 1,000,000 parts, and rooks 64 x 64 as 100,000 parts, where prefixes cut in rounds
// left thousands of parts empty. The cuts are the same whatever threads share them.
TEST(SizePart, CountedPartsAreEven) {
  const auto even = [](const PartPlan& plan, int parts) {
    std::vector<long double> boards;
    long double total = 0;
    for (int part = 1; part <= parts; ++part) {
      const Sizing size = SizePart(plan, part);
      ASSERT_EQ(size.form, SizingForm::Exact) << "part " << part;
      boards.push_back(ToLongDouble(size.boards));
      total += boards.back();
    }
    ASSERT_GE(total, 1000.0L * parts) << "the case is too small to tell";
    const long double mean = total / parts;
    for (int part = 1; part <= parts; ++part) {
      EXPECT_GT(boards[part - 1], 0) << "part " << part;
      EXPECT_LE(boards[part - 1], 1.25L * mean) << "part " << part;
    }
  };
  // The cases, and whether they are cut as 1,000 parts too: each way of counting at least once
  // (the formula, the dense transfer, the transfer within reach, the edge); the others have too
  // few boards, or take long under the sanitizers.
  const std::vector<std::pair<PartCase, bool>> cases{
      {{3, 16, 8}, true},  {{5, 16, 30}, false},  {{5, 32, 62}, true},  {{2, 16, 40}, true},
      {{4, 8, 20}, false}, {{2, 20, 100}, false}, {{2, 18, 80}, false}, {{2, 64, 2}, true},
      {{4, 10, 45}, true}, {{4, 12, 67}, true},   {{4, 24, 2}, false}};
  for (const auto& [c, thousand] : cases) {
    for (const int parts : {2, 4, 64, 1000}) {
      if (parts == 1000 && !thousand) {
        continue;
      }
      SCOPED_TRACE(testing::PrintToString(c) + " as " + std::to_string(parts));
      even(PlanParts({&Row(c), c.side, c.target}, parts), parts);
    }
  }
  {
    // A million descents take more than the rounds' work: the allowance grows with the parts.
    SCOPED_TRACE("horses 8 x 8 with 20 as 1,000,000 parts");
    const PartCase horses{4, 8, 20};
    even(PlanParts({&Row(horses), horses.side, horses.target}, MostParts), MostParts);
  }
  const PartCase rooks{3, 64, 64};
  constexpr int Many = 100'000;
  SCOPED_TRACE("rooks 64 x 64 as 100,000 parts");
  const PartPlan plan = PlanParts({&Row(rooks), rooks.side, rooks.target}, Many, 3);
  even(plan, Many);
  const PartPlan alone = PlanParts({&Row(rooks), rooks.side, rooks.target}, Many, 1);
  EXPECT_EQ(alone.firsts, plan.firsts);
  ASSERT_EQ(alone.prefixes.size(), plan.prefixes.size());
  for (std::size_t i = 0; i < plan.prefixes.size(); ++i) {
    ASSERT_EQ(alone.prefixes[i].start, plan.prefixes[i].start) << i;
  }
}

// Where no count reaches below a prefix, one sample of the kind's walks cuts the run at its
// boards. Tried on runs that are counted or walked, each part holds about its share: none empty
// and none above 1.5 times the mean, as 2 and 64 parts (horses, kings below their maximum, a
// few kings on a wide board, elephants, queens well below their maximum and one short of it),
// and the parts' estimates sum to the count, or within 2% of the walk's count where only an
// estimate sizes the run. A quarter of the program's planning keeps the sanitized runs short.
TEST(SamplePlan, PartsHoldTheirShareOfCountedRuns) {
  constexpr double Effort = 0.25;
  for (const PartCase& c : {PartCase{4, 10, 30}, PartCase{2, 16, 40}, PartCase{2, 24, 3},
                            PartCase{5, 8, 12}, PartCase{1, 10, 5}, PartCase{1, 10, 9}}) {
    const Case puzzle{&Row(c), c.side, c.target};
    const std::optional<mpz_class> counted = CountExactly(puzzle);
    const mpz_class count = counted ? *counted : mpz_class(Walked(Row(c), c.side, c.target));
    const std::optional<BoardsBefore> before = BoardsBefore::Make(puzzle);
    for (const int parts : {2, 64}) {
      SCOPED_TRACE(testing::PrintToString(c) + " as " + std::to_string(parts));
      const std::optional<PartPlan> plan = plan::SamplePlan(puzzle, parts, 2, Effort, counted);
      ASSERT_TRUE(plan.has_value());
      long double estimates = 0;
      for (int part = 1; part <= parts; ++part) {
        const BoardRange range = PartRange(*plan, part);
        mpz_class boards = 0;
        if (before) {
          boards = (range.to ? before->Before(*range.to) : count) -
                   (range.from ? before->Before(*range.from) : mpz_class(0));
        } else {
          unsigned long walked = 0;
          EXPECT_TRUE(Walk(puzzle, range, {}, [&walked](const Board& /*board*/) {
            ++walked;
            return true;
          }));
          boards = walked;
        }
        const Sizing size = SizePart(*plan, part);
        EXPECT_EQ(size.form, SizingForm::About) << "part " << part;
        EXPECT_GT(boards, 0) << "part " << part;
        EXPECT_LE(ToLongDouble(boards) * parts, 1.5L * ToLongDouble(count)) << "part " << part;
        estimates += size.estimate;
      }
      EXPECT_NEAR(static_cast<double>(estimates / ToLongDouble(count)), 1.0, counted ? 1e-9 : 0.02);
    }
  }
}

// Runs no count reaches below a prefix, on the largest boards, where prefixes estimated each
// by walks of their own left parts empty or holding several times the mean: every part has
// boards by its estimate, and none above 1.5 times the mean.
TEST(SamplePlan, CutsTheLargestEstimatedRunsEvenly) {
  constexpr double Effort = 0.25;
  for (const PartCase& c : {PartCase{2, 64, 512}, PartCase{4, 48, 288}, PartCase{5, 64, 2},
                            PartCase{5, 64, 31}, PartCase{1, 64, 16}}) {
    for (const int parts : {4, 16}) {
      SCOPED_TRACE(testing::PrintToString(c) + " as " + std::to_string(parts));
      const PartPlan plan = PlanParts({&Row(c), c.side, c.target}, parts, 2, false, Effort);
      std::vector<long double> estimates;
      for (int part = 1; part <= parts; ++part) {
        const Sizing size = SizePart(plan, part);
        EXPECT_EQ(size.form, SizingForm::About) << "part " << part;
        EXPECT_GT(size.boards, 0) << "part " << part << " holds no board the sample laid";
        estimates.push_back(size.estimate);
      }
      long double total = 0;
      for (const long double estimate : estimates) {
        total += estimate;
      }
      EXPECT_LE(*std::max_element(estimates.begin(), estimates.end()) * parts, 1.5L * total);
    }
  }
}

// Kinds that attack nearby rows alone count the boards below any prefix exactly, prefixes
// that end inside a row as well: against the boards of the whole run that share the prefix.
TEST(RowCompletions, CountTheBoardsThatShareAPrefix) {
  for (const PartCase& c :
       {PartCase{2, 6, 9}, PartCase{2, 5, 4}, PartCase{4, 5, 6}, PartCase{4, 5, 13}}) {
    SCOPED_TRACE(testing::PrintToString(c));
    const std::vector<Placement> whole = Boards(c);
    const std::optional<RowCompletions> completions =
        RowCompletions::Make({&Row(c), c.side, c.target});
    ASSERT_TRUE(completions.has_value());
    EXPECT_EQ(completions->Below({}, 0), whole.size());
    for (int cell = 0; cell <= c.side * c.side; ++cell) {
      std::map<Placement, std::size_t> sharing; // the boards by their pieces before cell
      for (const Placement& board : whole) {
        ++sharing[Placement(board.begin(), std::lower_bound(board.begin(), board.end(), cell))];
      }
      for (const auto& [prefix, boards] : sharing) {
        ASSERT_EQ(completions->Below(prefix, cell), boards) << "cell " << cell;
      }
    }
  }
  EXPECT_FALSE(RowCompletions::Make({FindPiece(1), 6, 6}).has_value())
      << "queens attack along lines";
  EXPECT_FALSE(RowCompletions::Make({FindPiece(2), 32, 250}).has_value())
      << "rows past 16 cells with too many states in reach";
}

// Past 16 cells a row the transfer keeps only the states within reach of the target, by a
// bound on the rows below that the cells the rows above attack tighten. Where the full
// transfer reaches too, both count alike below every prefix of the boards, and the kept
// states' counts are those of the walk: the bound never cuts a board.
TEST(RowCompletions, StatesInReachCountAsTheWholeTransfer) {
  for (const PartCase& c :
       {PartCase{2, 6, 9}, PartCase{2, 6, 7}, PartCase{2, 5, 4}, PartCase{4, 6, 18},
        PartCase{4, 6, 16}, PartCase{4, 5, 13}, PartCase{4, 6, 5}}) {
    SCOPED_TRACE(testing::PrintToString(c));
    const std::vector<Placement> whole = Boards(c);
    const std::shared_ptr<const RowCompletions::Table> reach =
        ReachCompletions({&Row(c), c.side, c.target}, nullptr);
    ASSERT_NE(reach, nullptr);
    EXPECT_EQ(reach->Below({}, 0), whole.size());
    for (int cell = 0; cell <= c.side * c.side; ++cell) {
      std::map<Placement, std::size_t> sharing;
      for (const Placement& board : whole) {
        ++sharing[Placement(board.begin(), std::lower_bound(board.begin(), board.end(), cell))];
      }
      for (const auto& [prefix, boards] : sharing) {
        ASSERT_EQ(reach->Below(prefix, cell), boards) << "cell " << cell;
      }
    }
  }
  for (const PartCase& c : {PartCase{2, 16, 64}, PartCase{2, 16, 60}, PartCase{4, 8, 28}}) {
    SCOPED_TRACE(testing::PrintToString(c));
    const std::shared_ptr<const RowCompletions::Table> reach =
        ReachCompletions({&Row(c), c.side, c.target}, nullptr);
    ASSERT_NE(reach, nullptr);
    EXPECT_EQ(reach->Below({}, 0), *CountByRows({&Row(c), c.side, c.target}, nullptr));
  }
}

// Below a prefix, walks over the units of the kind's estimate kept to the cells past it land
// near the boards that share it: for every prefix that ends inside a row, within a factor of 2
// where 50 boards or more share it, and summed over them within 5% of the run's boards.
TEST(UnitsBelow, NearTheBoardsThatShareThePrefix) {
  constexpr double Work = 64'000; // cell visits a prefix: about 64 walks
  for (const PartCase& c : {PartCase{4, 8, 30}, PartCase{5, 8, 13}, PartCase{2, 6, 8}}) {
    SCOPED_TRACE(testing::PrintToString(c));
    const std::vector<Placement> whole = Boards(c);
    const int cell = 2 * c.side + 1;
    std::map<Placement, std::size_t> sharing;
    for (const Placement& board : whole) {
      ++sharing[Placement(board.begin(), std::lower_bound(board.begin(), board.end(), cell))];
    }
    long double sum = 0;
    std::uint64_t seed = 1;
    for (const auto& [prefix, boards] : sharing) {
      const std::optional<walk::BelowEstimate> below =
          walk::UnitsBelow({&Row(c), c.side, c.target}, {prefix, cell, Work, seed++});
      ASSERT_TRUE(below.has_value());
      sum += below->boards;
      if (boards >= 50) {
        EXPECT_NEAR(std::log2(static_cast<double>(below->boards) / static_cast<double>(boards)), 0,
                    1)
            << testing::PrintToString(prefix);
      }
    }
    EXPECT_NEAR(static_cast<double>(sum) / static_cast<double>(whole.size()), 1, 0.05);
  }
  EXPECT_FALSE(walk::UnitsBelow({FindPiece(1), 8, 8}, {{}, 0, Work, 1}).has_value())
      << "queens are walked a row at a time";
}

// Elephants at their maximum are counted on the edge of the board below any prefix: against
// the boards that share it, and 0 for a prefix no board shares (a piece off the edge, say).
TEST(ElephantsAtMaximum, CountTheBoardsThatShareAPrefix) {
  for (const int side : {2, 4, 6, 8}) {
    SCOPED_TRACE("side " + std::to_string(side));
    const PartCase c{5, side, 2 * side - 2};
    const std::vector<Placement> whole = Boards(c);
    const auto safe = [side](const Placement& pieces, int cell) {
      return std::none_of(pieces.begin(), pieces.end(), [&](int piece) {
        const int dx = piece / side - cell / side;
        const int dy = piece % side - cell % side;
        return dx == dy || dx == -dy;
      });
    };
    for (int cell = 0; cell <= side * side; ++cell) {
      std::map<Placement, std::size_t> sharing; // the boards by their pieces before cell
      for (const Placement& board : whole) {
        ++sharing[Placement(board.begin(), std::lower_bound(board.begin(), board.end(), cell))];
      }
      for (const auto& [prefix, boards] : sharing) {
        ASSERT_EQ(ElephantsAtMaximumBelow(side, prefix, cell), boards) << "cell " << cell;
        // The prefix with one more piece after its last, wherever it is safe.
        for (int extra = prefix.empty() ? 0 : prefix.back() + 1; extra < cell; ++extra) {
          if (!safe(prefix, extra)) {
            continue;
          }
          Placement more = prefix;
          more.push_back(extra);
          const auto found = sharing.find(more);
          ASSERT_EQ(ElephantsAtMaximumBelow(side, more, cell),
                    found == sharing.end() ? 0 : found->second)
              << "cell " << cell << ", a piece on " << extra;
        }
      }
    }
  }
  // Every board of the maximum is on the edge: the count there is the count of them all.
  for (int side = 2; side <= LargestSize; side += 2) {
    ASSERT_EQ(ElephantsAtMaximumBelow(side, {}, 0), CountElephants(side, 2 * side - 2))
        << "side " << side;
  }
}

} // namespace

namespace {

// Kings at the maximum past 16 are sized by one sample of the bands' switch points, the
// columns' turns counted for each: against the exact count below prefixes of a board of sides
// 12 and 16, ending at every cell, so in every band (the prefix's band is summed over, the
// bands below drawn). A prefix's size is the sum of its two children's (the next cell left
// empty, or taken where no king attacks it) where they end in its band: the sample sizes them
// alike, so the sum is exact. The cursor the plan follows chains with, which keeps each walk's
// chains from one prefix to the next, sizes them as the sample does, whether the next prefix
// shares most columns with the last (the board's own, and its children) or none (those of
// another board, in between).
TEST(KingsAtMaximum, EstimateTheBoardsBelowAPrefix) {
  for (const int side : {12, 16}) {
    SCOPED_TRACE("side " + std::to_string(side));
    const PartCase c{2, side, side * side / 4};
    const std::optional<RowCompletions> completions =
        RowCompletions::Make({&Row(c), c.side, c.target});
    ASSERT_TRUE(completions.has_value());
    // A board from the middle of the run, whose first bands mix both rows and columns.
    Placement board;
    Placement other;
    std::uint64_t seen = 0;
    Walk({&Row(c), side, c.target}, {}, {}, [&](const Board& found) {
      (seen < 50'000 ? other : board) = PlacementOf(found);
      return ++seen < 100'000;
    });
    const walk::KingsSample sample(side, 256, 7);
    walk::KingsCursor cursor(sample);
    const auto same = [&](const Placement& prefix, int cell, long double size) {
      EXPECT_NEAR(cursor.Below(prefix, cell), size, 1e-9L * size) << "cell " << cell;
    };
    long double worst = 1;
    for (int cell = 0; cell <= side * side; ++cell) {
      Placement prefix(board.begin(), std::lower_bound(board.begin(), board.end(), cell));
      const long double exact = ToLongDouble(completions->Below(prefix, cell));
      const long double estimate = sample.Below(prefix, cell);
      ASSERT_GT(exact, 0);
      worst = std::max({worst, estimate / exact, exact / estimate});
      same(prefix, cell, estimate);
      if (cell < side * side && (cell + 1) % (2 * side) != 0) {
        const long double empty = sample.Below(prefix, cell + 1);
        same(prefix, cell + 1, empty);
        const bool free = std::none_of(prefix.begin(), prefix.end(), [&](int king) {
          return std::abs(king / side - cell / side) <= 1 &&
                 std::abs(king % side - cell % side) <= 1;
        });
        prefix.push_back(cell);
        const long double taken = free ? sample.Below(prefix, cell + 1) : 0;
        if (free) {
          same(prefix, cell + 1, taken);
        }
        EXPECT_NEAR(empty + taken, estimate, 1e-9L * estimate) << "cell " << cell;
      }
      if (cell % 3 == 0) {
        const Placement elsewhere(other.begin(),
                                  std::lower_bound(other.begin(), other.end(), cell));
        same(elsewhere, cell, sample.Below(elsewhere, cell));
      }
    }
    EXPECT_LT(worst, 1.2) << "the estimate below a prefix, against its count";
    // Prefixes no board shares: the first band left empty, a square of the first band empty.
    EXPECT_EQ(sample.Below({}, 2 * side), 0);
    EXPECT_EQ(sample.Below({}, side + 2), 0);
  }
}

// Queens are sized a row at a time below a prefix: against the boards of the whole run that
// share it, for prefixes of two boards of the run ending at each row's start and right after
// each queen, at the maximum and below it (rows left empty). Prefixes of fewer boards than the
// plan counts by walking them are left out.
TEST(QueensBelow, EstimateTheBoardsThatShareAPrefix) {
  constexpr std::size_t Counted = 64;
  for (const PartCase& c : {PartCase{1, 12, 12}, PartCase{1, 8, 6}}) {
    SCOPED_TRACE(testing::PrintToString(c));
    const std::vector<Placement> whole = Boards(c);
    long double worst = 1;
    int sized = 0;
    for (const Placement& board : {whole[whole.size() / 3], whole[2 * whole.size() / 3]}) {
      std::vector<int> cells;
      cells.reserve(static_cast<std::size_t>(c.side) + board.size());
      for (int row = 0; row < c.side; ++row) {
        cells.push_back(row * c.side);
      }
      for (const int piece : board) {
        cells.push_back(piece + 1);
      }
      for (const int cell : cells) {
        const auto before = [cell](const Placement& one) {
          return Placement(one.begin(), std::lower_bound(one.begin(), one.end(), cell));
        };
        const Placement prefix = before(board);
        const auto exact = static_cast<std::size_t>(
            std::count_if(whole.begin(), whole.end(),
                          [&](const Placement& other) { return before(other) == prefix; }));
        if (exact < Counted) {
          continue;
        }
        const std::optional<long double> estimate = walk::QueensBelow(
            c.side, c.target, prefix, cell, 256, static_cast<std::uint64_t>(cell));
        ASSERT_TRUE(estimate.has_value()) << cell;
        worst = std::max({worst, *estimate / static_cast<long double>(exact),
                          static_cast<long double>(exact) / *estimate});
        ++sized;
      }
    }
    EXPECT_GE(sized, 8) << "the case no longer has prefixes to size";
    EXPECT_LT(worst, 1.5L) << "the estimate below a prefix, against its count";
  }
  // No board at the maximum leaves a row empty; a row begun without a queen is not sized.
  EXPECT_EQ(walk::QueensBelow(8, 8, {}, 8, 256, 1), 0);
  EXPECT_FALSE(walk::QueensBelow(8, 6, {}, 3, 256, 1).has_value());
}

// Queens at the maximum cut at prefixes: parts counted by walking them come within 1.5 of the
// mean (the cell-by-cell descents put the largest of queens 14 as 64 parts at 2.05).
TEST(QueensBelow, PartsCountedComeNearTheMean) {
  const PartCase c{1, 14, 14};
  constexpr int Parts = 64;
  const PartPlan plan = PlanParts({&Row(c), c.side, c.target}, Parts, 2, false);
  std::uint64_t total = 0;
  std::uint64_t largest = 0;
  for (int part = 1; part <= Parts; ++part) {
    std::uint64_t boards = 0;
    ASSERT_TRUE(
        Walk({&Row(c), c.side, c.target}, PartRange(plan, part), {}, [&boards](const Board&) {
          ++boards;
          return true;
        }));
    total += boards;
    largest = std::max(largest, boards);
  }
  EXPECT_EQ(total, 365'596U); // OEIS A000170
  EXPECT_LT(static_cast<double>(largest), 1.5 * static_cast<double>(total) / Parts);
}

// A board turned over left to right is a board: queens' prefixes that are mirror images of each
// other hold as many boards, and the plan walks them once, so their sizes are the same number
// (prefixes of a row whose queen is its last piece stand for the whole row).
TEST(QueensBelow, MirrorImagesShareTheirSize) {
  const PartCase c{1, 16, 16};
  const PartPlan plan = PlanParts({&Row(c), c.side, c.target}, 64, 2, false);
  std::map<Placement, long double> sizes;
  for (const PrefixSize& size : plan.prefixes) {
    const int rows = (size.cell + c.side - 1) / c.side;
    if (!size.start.empty() && size.start.back() / c.side == rows - 1) {
      sizes.emplace(size.start, size.estimate);
    }
  }
  int estimated = 0;
  for (const PrefixSize& size : plan.prefixes) {
    Placement mirror = size.start;
    for (int& piece : mirror) {
      piece = piece / c.side * c.side + c.side - 1 - piece % c.side;
    }
    const auto found = sizes.find(mirror);
    if (mirror != size.start && sizes.count(size.start) != 0 && found != sizes.end()) {
      estimated += size.exact ? 0 : 1;
      EXPECT_EQ(found->second, size.estimate) << testing::PrintToString(size.start);
    }
  }
  EXPECT_GT(estimated, 100) << "the plan no longer holds estimated mirror images";
}

// Nearly all boards of kings at the maximum lie along one chain of prefixes, kings on the top
// rows: a plan that spends its work on the chain's light side branches ends with one prefix
// holding several parts' boards (6.5 times the mean part at side 18 as 64 parts, before the
// plan followed the chain). The prefixes stay in the order of the boards.
TEST(KingsAtMaximum, PlanFollowsTheChainOfHeavyPrefixes) {
  const PartCase c{2, 18, 81};
  constexpr int Parts = 64;
  const PartPlan plan = PlanParts({&Row(c), c.side, c.target}, Parts, 2, false);
  for (std::size_t i = 1; i < plan.prefixes.size(); ++i) {
    ASSERT_LT(ComparePlacements(plan.prefixes[i - 1].start, plan.prefixes[i].start), 0) << i;
  }
  long double total = 0;
  long double largest = 0;
  for (int part = 1; part <= Parts; ++part) {
    const long double boards = SizePart(plan, part).estimate;
    total += boards;
    largest = std::max(largest, boards);
  }
  EXPECT_LT(largest, 1.5L * total / Parts);
}

} // namespace
