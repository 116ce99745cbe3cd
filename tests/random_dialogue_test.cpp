// Thousands of random reply streams through the whole run, the search left out: every run
// ends, writes nothing but the dialogue's texts and ends with the right status.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "board/chess_board.h"
#include "dialogue_model.h"
#include "dialogue_texts.h"
#include "main/dialogue.h"
#include "main/program.h"
#include "test_support.h"

namespace {

using namespace texts;
using model::Expect;
using model::OnlyDialogueTexts;
using model::Outcome;

// What the last run asked of the search. The test clears it before each run, so made stays false
// when the dialogue ends without a search.
struct SearchCall {
  bool made = false;
  int code = 0;
  std::int32_t size = 0, target = 0;
} searchCall;

bool RecordSearch(const Case& puzzle, const BoardRange& /*range*/, const SearchLimits& /*limits*/,
                  const BoardVisitor& /*visit*/, std::uint64_t* /*visited*/) {
  searchCall = {true, puzzle.kind->code, puzzle.side, puzzle.target};
  return true;
}

std::string RandomWord(std::mt19937_64& random) {
  // Both ends are inclusive, and the result is 64 bits wide, which the sums around INT32_MAX and
  // INT32_MIN below rely on.
  auto pick = [&random](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  static const char* const odd[] = {"x", "rook", "4.5", "1e3", "0x10", "--3", "3-", "+",
                                    "-", "+-2",  "٣",   "2a",  "",     "NaN", "00", "-0"};
  switch (pick(0, 9)) {
  case 0:
  case 1:
  case 2:
    return std::to_string(pick(-3, 8));
  case 3:
    return std::to_string(2 * pick(-40, 40));
  case 4:
    return (pick(0, 1) ? "+" : "") + std::to_string(pick(-2, 6));
  case 5:
    return std::to_string(pick(INT32_MIN, INT32_MAX));
  case 6:
    // Straddles the 32-bit limits: 2147483647 still fits, while 2147483648 and 2147483649 do not.
    // In 32-bit arithmetic the sum itself would overflow.
    return std::to_string(pick(0, 1) ? INT32_MAX + pick(0, 2) : INT32_MIN - pick(0, 2));
  case 7:
    // Eleven nines fit in 64 bits but not in 32; the negative runs of up to 30 nines pass the
    // 64-bit range too.
    return pick(0, 1) ? "99999999999"
                      : "-" + std::string(static_cast<std::size_t>(pick(11, 30)), '9');
  default:
    return odd[pick(0, std::size(odd) - 1)];
  }
}

TEST(RandomDialogues, EndWithOnlyDialogueTextsAndTheRightStatus) {
  const char* fixed = std::getenv("PLACEMENTS_SEED");
  const std::uint64_t seed = fixed != nullptr ? std::strtoull(fixed, nullptr, 10) : 20261215;
  std::mt19937_64 random(seed);
  ScratchDir dir;
  const std::string home = std::filesystem::current_path().string();
  // Relative paths now resolve inside the scratch directory, so home was saved first for the way
  // back.
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  int outcomes[3] = {0, 0, 0}; // searched, no such figure, input ended
  const char* const gaps[] = {" ", "  ", "\n", "\t", "\r\n", "\n\n", " \n "};
  for (int run = 0; run < 3000; ++run) {
    std::vector<std::string> words;
    std::string input;
    const auto count = std::uniform_int_distribution<int>(0, 12)(random);
    for (int i = 0; i < count; ++i) {
      std::string word = RandomWord(random);
      input +=
          word + gaps[std::uniform_int_distribution<std::size_t>(0, std::size(gaps) - 1)(random)];
      // An empty word adds only its gap to the input, so the model must not count it as a reply.
      if (!word.empty()) {
        words.push_back(word);
      }
    }
    const Outcome expected = Expect(words);
    searchCall = {};
    // M and N outlive a run; without this a run could pass on values left by the one before.
    M = N = 0;
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunProgram(in, out, err, RecordSearch);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run) +
                 " (replay with PLACEMENTS_SEED=" + std::to_string(seed) + "), input \"" + input +
                 "\"");
    EXPECT_TRUE(OnlyDialogueTexts(out.str())) << out.str();
    EXPECT_EQ(out.str(), expected.out);
    EXPECT_EQ(status, expected.status);
    EXPECT_EQ(err.str(), expected.status == 1 ? InputEnded : "");
    EXPECT_EQ(searchCall.made, expected.searched);
    if (expected.searched) {
      EXPECT_EQ(searchCall.code, expected.figure);
      EXPECT_EQ(searchCall.size, expected.size);
      EXPECT_EQ(searchCall.target, expected.target);
    }
    ++outcomes[expected.searched ? 0 : expected.status == 0 ? 1 : 2];
    // Leaves the loop rather than the test, so the working directory is still restored below.
    if (HasFailure()) {
      break;
    }
  }
  ASSERT_EQ(::chdir(home.c_str()), 0);
  // The streams reach every end of the dialogue, often.
  for (const int seen : outcomes) {
    // With 3000 runs, each outcome must make up at least one in thirty.
    EXPECT_GE(seen, 100);
  }
}

} // namespace
