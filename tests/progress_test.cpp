// The status lines of --progress: sizes and spans in readable units, the share and time left
// once the run's total is known, and a line of its own after a prompt.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "main/progress.h"

namespace {

using Form = ProgressTotal::Form;

struct Figure {
  double value;
  std::string shown;
};

void PrintTo(const Figure& f, std::ostream* os) { *os << f.value << " -> " << f.shown; }

class Bytes : public testing::TestWithParam<Figure> {};

TEST_P(Bytes, ThreeSignificantDigitsInDecimalUnits) {
  EXPECT_EQ(ReadableBytes(GetParam().value), GetParam().shown);
}

// Each unit's edges, where rounding must carry into the next digit or unit.
INSTANTIATE_TEST_SUITE_P(
    Edges, Bytes,
    testing::Values(Figure{0, "0 B"}, Figure{36, "36 B"}, Figure{999, "999 B"},
                    Figure{1000, "1.00 kB"}, Figure{1499, "1.50 kB"}, Figure{9994, "9.99 kB"},
                    Figure{9996, "10.0 kB"}, Figure{99949, "99.9 kB"}, Figure{99951, "100 kB"},
                    Figure{288000, "288 kB"}, Figure{999499, "999 kB"}, Figure{999500, "1.00 MB"},
                    Figure{861929472, "862 MB"}, Figure{4.2e9, "4.20 GB"}, Figure{7e12, "7.00 TB"},
                    Figure{3.3e15, "3.30 PB"}, Figure{18446744073709551615.0, "18.4 EB"},
                    Figure{2.5e21, "2.50e3 EB"}));

class Span : public testing::TestWithParam<Figure> {};

TEST_P(Span, InTheUnitPeopleReadItIn) {
  EXPECT_EQ(ReadableSpan(GetParam().value), GetParam().shown);
}

constexpr double Minute = 60;
constexpr double Hour = 3600;
constexpr double Day = 86400;
constexpr double Year = 365.25 * Day;

// Each unit up to where it rounds to one of the next, singular for one day or year.
INSTANTIATE_TEST_SUITE_P(Edges, Span,
                         testing::Values(Figure{0, "0 s"}, Figure{3.6, "4 s"}, Figure{59.4, "59 s"},
                                         Figure{59.6, "1 min"}, Figure{12 * Minute, "12 min"},
                                         Figure{59.4 * Minute, "59 min"}, Figure{3599, "1 h"},
                                         Figure{3 * Hour, "3 h"}, Figure{23.6 * Hour, "1 day"},
                                         Figure{5 * Day, "5 days"}, Figure{364.4 * Day, "364 days"},
                                         Figure{364.6 * Day, "1 year"},
                                         Figure{31 * Year, "31 years"},
                                         Figure{999999 * Year, "999999 years"},
                                         Figure{2.5e9 * Year, "2.50e9 years"}));

struct Status {
  std::uint64_t boards;
  double seconds;
  std::optional<ProgressTotal> total;
  std::string tail;          // what follows "placements: <boards> boards written, "
  std::uint64_t already = 0; // boards in the file before the run began
};

void PrintTo(const Status& s, std::ostream* os) { *os << s.boards << " boards: " << s.tail; }

class Line : public testing::TestWithParam<Status> {};

// Elephants on 20 x 20 take 822 bytes a board.
constexpr std::size_t BlockOf20 = 822;

TEST_P(Line, SaysHowFarWithWhatIsKnownOfTheTotal) {
  const Status& s = GetParam();
  EXPECT_EQ(StatusLine("written", s.boards, BlockOf20, s.seconds, s.total, s.already),
            "placements: " + std::to_string(s.boards) + " boards written, " + s.tail);
}

INSTANTIATE_TEST_SUITE_P(
    Totals, Line,
    testing::Values(
        // No total, or only a lower bound: the figures of the run alone.
        Status{440984, 3.0, std::nullopt, "362 MB, 3.0 s, 146995 boards/s"},
        Status{440984, 3.0, ProgressTotal{Form::AtLeast, 1e20}, "362 MB, 3.0 s, 146995 boards/s"},
        // Exact: the share, rounded down, and the rest at the pace so far.
        Status{440984, 3.0, ProgressTotal{Form::Exact, 1048576},
               "362 MB, 3.0 s, 146995 boards/s, 42%, 4 s left"},
        Status{1048576, 6.9, ProgressTotal{Form::Exact, 1048576},
               "862 MB, 6.9 s, 151968 boards/s, 100%, 0 s left"},
        Status{1048575, 6.9, ProgressTotal{Form::Exact, 1048576},
               "862 MB, 6.9 s, 151967 boards/s, 99%, 0 s left"},
        Status{42, 1.0, ProgressTotal{Form::Exact, 10000},
               "34.5 kB, 1.0 s, 42 boards/s, 0.42%, 4 min left"},
        Status{5, 1.0, ProgressTotal{Form::Exact, 1e12},
               "4.11 kB, 1.0 s, 5 boards/s, <0.01%, 6338 years left"},
        // No boards yet: no pace, so no time left.
        Status{0, 2.0, ProgressTotal{Form::Exact, 1048576}, "0 B, 2.0 s, 0 boards/s, 0%"},
        // Estimated: the total in three digits and the rest at the pace so far.
        Status{440984, 3.0, ProgressTotal{Form::Estimated, 2.28e14},
               "362 MB, 3.0 s, 146995 boards/s, of about 2.28e14, about 49 years left"},
        Status{440984, 3.0, ProgressTotal{Form::Estimated, 1.2e6},
               "362 MB, 3.0 s, 146995 boards/s, of about 1.20e6, about 5 s left"},
        Status{3000, 3.0, ProgressTotal{Form::Estimated, 5000.4},
               "2.47 MB, 3.0 s, 1000 boards/s, of about 5000, about 2 s left"},
        // Past a double's range (horses on 64 x 64): still a total and a time left.
        Status{440984, 3.0, ProgressTotal{Form::Estimated, 1.5e1232L},
               "362 MB, 3.0 s, 146995 boards/s, of about 1.50e1232, about 3.23e1219 years left"},
        Status{0, 2.0, ProgressTotal{Form::Estimated, 2.28e14},
               "0 B, 2.0 s, 0 boards/s, of about 2.28e14"},
        // An estimate the run has already passed gives no time left.
        Status{3000, 3.0, ProgressTotal{Form::Estimated, 2000},
               "2.47 MB, 3.0 s, 1000 boards/s, of about 2000"},
        // A resumed run: the boards and the share count those in the file before, the pace
        // and the time left only the run's own.
        Status{1000000, 2.0, ProgressTotal{Form::Exact, 1048576},
               "822 MB, 2.0 s, 50000 boards/s, 95%, 1 s left", 900000},
        Status{900000, 2.0, ProgressTotal{Form::Estimated, 2e6},
               "740 MB, 2.0 s, 0 boards/s, of about 2.00e6", 900000}));

// A Progress on a terminal with a boards count that tells how many lines it has formed.
class ShownProgress : public testing::Test {
protected:
  static constexpr std::uint64_t Boards = 440;

  std::ostringstream err;
  std::atomic<int> asked{0};

  Progress Start(bool terminal, bool freshLine) {
    return {err,
            terminal,
            "written",
            1,
            [this] {
              asked.fetch_add(1);
              return Boards;
            },
            freshLine};
  }

  // Waits until the boards have been asked for count times in all; false after a minute.
  bool AskedAtLeast(int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (asked.load() < count) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // The states shown on the terminal, split at the carriage returns that rewrite them.
  std::vector<std::string> States() const {
    std::vector<std::string> states;
    std::istringstream in(err.str());
    for (std::string state; std::getline(in, state, '\r');) {
      states.push_back(state);
    }
    return states;
  }
};

TEST_F(ShownProgress, KnownTotalGivesShareAndTimeLeftAndTheLastLineTheTotalWritten) {
  {
    Progress progress = Start(true, false);
    progress.SetTotal({Form::Exact, 1000});
    ASSERT_TRUE(AskedAtLeast(2));
    progress.Finish(true);
  }
  const std::vector<std::string> states = States();
  ASSERT_GE(states.size(), 3U) << err.str();
  EXPECT_EQ(states.front(), "");
  const std::regex shown(
      R"(placements: 440 boards written, 440 B, [0-9]+\.[0-9] s, [0-9]+ boards/s, 44%, [0-9]+ (s|min|h) left *)");
  for (std::size_t i = 1; i + 1 < states.size(); ++i) {
    EXPECT_TRUE(std::regex_match(states[i], shown)) << states[i];
  }
  EXPECT_TRUE(std::regex_match(
      states.back(),
      std::regex(R"(placements: 440 boards written, 440 B, [0-9.]+ s, [0-9]+ boards/s, done *\n)")))
      << states.back();
}

TEST_F(ShownProgress, TotalArrivingLateShowsFromTheNextLineOn) {
  {
    Progress progress = Start(true, false);
    ASSERT_TRUE(AskedAtLeast(1));
    progress.SetTotal({Form::Estimated, 1e7});
    // Lines formed after the one under way at SetTotal read the estimate.
    ASSERT_TRUE(AskedAtLeast(asked.load() + 2));
    progress.Finish(true);
  }
  const std::vector<std::string> states = States();
  ASSERT_GE(states.size(), 4U) << err.str();
  EXPECT_EQ(states[1].find("about"), std::string::npos) << states[1];
  const std::string& lastShown = states[states.size() - 2];
  EXPECT_TRUE(std::regex_match(
      lastShown,
      std::regex(
          R"(placements: 440 boards written, .*, of about 1\.00e7, about [0-9]+ (s|min|h|days?|years?) left *)")))
      << lastShown;
  EXPECT_EQ(states.back().find("about"), std::string::npos) << states.back();
}

TEST_F(ShownProgress, FreshLineComesFirstAndOnce) {
  {
    Progress progress = Start(true, true);
    ASSERT_TRUE(AskedAtLeast(2));
    progress.Finish(true);
  }
  const std::string shown = err.str();
  EXPECT_EQ(shown.rfind("\n\rplacements: 440 boards written, ", 0), 0U) << shown;
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 2) << shown;
}

TEST_F(ShownProgress, FreshLineBeforeALastLineAlone) {
  Start(false, true).Finish(true);
  EXPECT_EQ(err.str().rfind("\nplacements: 440 boards written, 440 B, ", 0), 0U) << err.str();
  EXPECT_EQ(err.str().substr(err.str().size() - 7), ", done\n");
}

// A run cut short (a walk at its allowance, a write that failed) is not called done.
TEST_F(ShownProgress, LastLineOfARunCutShortIsNotDone) {
  Start(false, false).Finish(false);
  EXPECT_TRUE(std::regex_match(
      err.str(),
      std::regex(R"(placements: 440 boards written, 440 B, [0-9.]+ s, [0-9]+ boards/s\n)")))
      << err.str();
}

TEST_F(ShownProgress, NoFreshLineWhenNothingIsWritten) {
  { Progress progress = Start(true, true); }
  // Nothing shows in the first second; should this machine have stalled that long, the line
  // that did show must still start on a line of its own.
  if (asked.load() == 0) {
    EXPECT_EQ(err.str(), "");
  } else {
    EXPECT_EQ(err.str().front(), '\n');
  }
}

} // namespace
