// --count where no exact method answers: an estimate with an interval that holds the count, or a
// proven lower bound, the same line every time.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "count/count.h"
#include "estimate/sizing.h"
#include "main/program.h"
#include "rules/rules.h"
#include "test_support.h"

namespace {

// The last line of a --count run.
std::string LastLine(const std::string& out) {
  const std::size_t end = out.find_last_not_of('\n');
  const std::size_t start = out.rfind('\n', end);
  return out.substr(start + 1, end - start);
}

// The same case twice, end to end: the walks are seeded from the case, not the clock.
TEST(Sizing, TheSameCaseGivesTheSameLine) {
  ScratchDir dir;
  const RunResult first = RunPlacements(dir.path(), "1 20 1", {"--count"});
  const RunResult second = RunPlacements(dir.path(), "1 20 1", {"--count"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(LastLine(first.out).rfind("about ", 0), 0U) << first.out;
  EXPECT_NE(first.out.find(" bytes (95% between "), std::string::npos) << first.out;
}

struct CountCase {
  int code, side, target;
  const char* form; // "about" or "at least"
};

void PrintTo(const CountCase& c, std::ostream* os) {
  *os << FindPiece(c.code)->name << " " << c.side << " / " << c.target;
}

class WithoutExactMethods : public testing::TestWithParam<CountCase> {};

// The program's own line, with the exact methods left out, against their count: the interval
// as printed (rounded outwards) holds it; a walk whose runs disagree gives a lower bound instead,
// above zero and not above the count.
TEST_P(WithoutExactMethods, TheLineHoldsTheExactCount) {
  const CountCase& c = GetParam();
  const mpz_class exact = *CountExactly({FindPiece(c.code), c.side, c.target});
  std::istringstream in(std::to_string(c.code) + " " + std::to_string(c.side) + " 2 " +
                        std::to_string(c.target));
  std::ostringstream out;
  std::ostringstream err;
  Counting counting;
  counting.exact = nullptr;
  ASSERT_EQ(RunProgram(in, out, err, Walk, RunOptions{true, false, false}, counting), 0);
  const std::string line = LastLine(out.str());
  ASSERT_EQ(line.rfind(c.form, 0), 0U) << line;
  if (line.rfind("about ", 0) == 0) {
    const std::size_t between = line.find("between ");
    const std::size_t also = line.find(" and ", between);
    ASSERT_NE(also, std::string::npos) << line;
    const long double low = std::strtold(line.c_str() + between + 8, nullptr);
    const long double high = std::strtold(line.c_str() + also + 5, nullptr);
    const long double count = std::strtold(exact.get_str().c_str(), nullptr);
    EXPECT_LE(low, count) << line;
    EXPECT_GE(high, count) << line;
  } else {
    const mpz_class bound(line.substr(9, line.find(' ', 9) - 9));
    EXPECT_GT(bound, 0) << line;
    EXPECT_LE(bound, exact) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    KnownCounts, WithoutExactMethods,
    testing::Values(CountCase{1, 16, 16, "about"}, CountCase{2, 12, 20, "about"},
                    CountCase{4, 8, 20, "about"},
                    // Kings on 16 x 16 close to the maximum: walks whose weights vary wildly.
                    CountCase{2, 16, 56, "at least"}));

struct Golden {
  const char* replies;
  const char* line;
};

void PrintTo(const Golden& g, std::ostream* os) { *os << '"' << g.replies << '"'; }

class GoldenLine : public testing::TestWithParam<Golden> {};

// Whole lines of seeded cases at the program's own effort, kept as they were first printed, so
// that any change to the walks, the resampling or the interval's width shows here first; a
// deliberate change renews them.
TEST_P(GoldenLine, IsAsFirstPrinted) {
  std::istringstream in(GetParam().replies);
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(RunProgram(in, out, err, Walk, RunOptions{true, false, false}), 0);
  EXPECT_EQ(LastLine(out.str()), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Seeded, GoldenLine,
    testing::Values(
        Golden{"1 20 1", "about 3.91e10 boards, about 3.22e13 bytes (95% between 3.85e10 and "
                         "3.97e10 boards)"},
        Golden{"2 20 2 70", "about 4.84e50 boards, about 3.98e53 bytes (95% between 3.99e50 and "
                            "5.68e50 boards)"},
        Golden{"4 16 2 60", "about 4.83e39 boards, about 2.56e42 bytes (95% between 4.46e39 and "
                            "5.20e39 boards)"}));

// Searches as Walk does, but as on a loaded machine: a pause every few boards.
bool LoadedSearch(const Case& puzzle, const BoardRange& range, const SearchLimits& limits,
                  const BoardVisitor& visit, std::uint64_t* visited) {
  std::uint64_t boards = 0;
  return Walk(
      puzzle, range, limits,
      [&boards, &visit](const Board& board) {
        constexpr std::uint64_t Every = 64;
        if (++boards % Every == 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return visit(board);
      },
      visited);
}

struct Walked {
  std::string line;   // the count line
  std::string status; // the last status line
};

Walked WalkOnly(WalkFunction search, std::uint64_t steps) {
  std::istringstream in("2 8 2 3");
  std::ostringstream out;
  std::ostringstream err;
  Counting counting;
  counting.exact = nullptr;
  counting.estimate = nullptr;
  counting.walkSteps = steps;
  EXPECT_EQ(RunProgram(in, out, err, search, RunOptions{true, true, false}, counting), 0);
  return {LastLine(out.str()), LastLine(err.str())};
}

// The walk's allowance is in steps: the same case gives the same line on a machine slowed down
// (three kings on 8 x 8 take about half a second there), whether the walk goes to its end or is
// cut short; only a walk that went to its end is called done.
TEST(Sizing, TheWalkGivesTheSameLineOnALoadedMachine) {
  const std::string exact = CountExactly({FindPiece(2), 8, 3})->get_str();
  constexpr std::uint64_t Short = 2000;
  for (const std::uint64_t steps : {Counting::WalkStepsAtMost, Short}) {
    const Walked fast = WalkOnly(Walk, steps);
    const Walked loaded = WalkOnly(LoadedSearch, steps);
    EXPECT_EQ(fast.line, loaded.line) << steps;
    const bool whole = steps == Counting::WalkStepsAtMost;
    EXPECT_EQ(fast.line.rfind(whole ? exact + " boards, " : "at least ", 0), 0U) << fast.line;
    for (const std::string& status : {fast.status, loaded.status}) {
      EXPECT_EQ(status.size() > 6 && status.substr(status.size() - 6) == ", done", whole) << status;
    }
  }
}

// What an estimate adds to a walk cut short: the interval's low end never below what was
// counted or proven, the estimate never below the low end; no interval that lies below them.
TEST(Sizing, AnEstimateNeverStandsBelowWhatWasCounted) {
  Estimate estimate;
  estimate.boards = 100;
  estimate.interval = true;
  estimate.low = 90;
  estimate.high = 110;
  estimate.atLeast = 50;
  struct CountCase {
    unsigned long walked;
    SizingForm form;
    unsigned long boards;
    long double low, about;
  };
  const CountCase cases[] = {
      {40, SizingForm::Estimate, 50, 90, 100},    {95, SizingForm::Estimate, 95, 95, 100},
      {105, SizingForm::Estimate, 105, 105, 105}, {110, SizingForm::Estimate, 110, 110, 110},
      {111, SizingForm::AtLeast, 111, 0, 0},
  };
  for (const CountCase& c : cases) {
    Sizing sizing;
    sizing.boards = c.walked;
    AddEstimate(estimate, sizing);
    EXPECT_EQ(sizing.form, c.form) << c.walked;
    EXPECT_EQ(sizing.boards, c.boards) << c.walked;
    if (c.form == SizingForm::Estimate) {
      EXPECT_EQ(sizing.low, c.low) << c.walked;
      EXPECT_EQ(sizing.estimate, c.about) << c.walked;
      EXPECT_EQ(sizing.high, estimate.high) << c.walked;
    }
  }
  // Without an interval, the larger of the two bounds.
  estimate.interval = false;
  Sizing sizing;
  sizing.boards = 40;
  AddEstimate(estimate, sizing);
  EXPECT_EQ(sizing.form, SizingForm::AtLeast);
  EXPECT_EQ(sizing.boards, 50);
}

} // namespace
