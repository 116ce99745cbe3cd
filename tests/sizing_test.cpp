// --count where no exact method answers: an estimate with an interval that holds the count, or a
// proven lower bound, the same line every time.
#include <cstdlib>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "count/count.h"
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

struct Case {
  int code, side, target;
  const char* form; // "about" or "at least"
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << FindPiece(c.code)->name << " " << c.side << " / " << c.target;
}

class WithoutExactMethods : public testing::TestWithParam<Case> {};

// The program's own line, with the exact methods left out, against their count: the interval
// as printed (rounded outwards) holds it; a walk whose runs disagree gives a lower bound instead,
// above zero and not above the count.
TEST_P(WithoutExactMethods, TheLineHoldsTheExactCount) {
  const Case& c = GetParam();
  const mpz_class exact = *CountExactly(*FindPiece(c.code), c.side, c.target);
  std::istringstream in(std::to_string(c.code) + " " + std::to_string(c.side) + " 2 " +
                        std::to_string(c.target));
  std::ostringstream out;
  std::ostringstream err;
  Counting counting;
  counting.exact = nullptr;
  ASSERT_EQ(RunProgram(in, out, err, Search, RunOptions{true, false, false}, counting), 0);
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
    testing::Values(Case{1, 16, 16, "about"}, Case{2, 12, 20, "about"}, Case{4, 8, 20, "about"},
                    // Kings on 16 x 16 close to the maximum: walks whose weights vary wildly.
                    Case{2, 16, 56, "at least"}));

} // namespace
