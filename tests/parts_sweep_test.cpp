// Every kind, side and amount cut into parts: where a run has 1,000 boards a part, no part is
// empty and none holds more than 1.25 times the mean where every part is counted, 1.5 where
// parts are estimated, by the plan's own sizes.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "estimate/sizing.h"
#include "parts/cut_points.h"
#include "rules/rules.h"

namespace {

struct SweepCase {
  int code;
  int side;
};

void PrintTo(const SweepCase& c, std::ostream* os) {
  *os << FindPiece(c.code)->name << ' ' << c.side;
}

// Each part's boards as the plan sizes them: counted, else estimated.
struct PartSizes {
  std::vector<long double> boards;
  std::vector<SizingForm> forms;
  long double total = 0;
  bool exact = true; // every part counted
};

PartSizes SizesOf(const PartPlan& plan, int parts) {
  PartSizes sizes;
  for (int part = 1; part <= parts; ++part) {
    const Sizing size = SizePart(plan, part);
    sizes.forms.push_back(size.form);
    sizes.exact = sizes.exact && size.form == SizingForm::Exact;
    sizes.boards.push_back(size.form == SizingForm::Exact ? ToLongDouble(size.boards)
                                                          : size.estimate);
    sizes.total += sizes.boards.back();
  }
  return sizes;
}

// No part empty, none above bound times the mean.
void ExpectEven(const PartSizes& sizes, long double bound) {
  const auto parts = static_cast<long double>(sizes.boards.size());
  for (std::size_t part = 0; part < sizes.boards.size(); ++part) {
    EXPECT_GT(sizes.boards[part], 0) << "part " << part + 1;
    EXPECT_LE(sizes.boards[part], bound * sizes.total / parts)
        << "part " << part + 1 << (sizes.exact ? ", counted" : "");
  }
}

class PartsSweep : public testing::TestWithParam<SweepCase> {};

// The kind's maximum, one below it, its half and quarter, and 2; as 2, 4 and 64 parts.
TEST_P(PartsSweep, PartsHoldTheirShare) {
  const PieceRow& kind = *FindPiece(GetParam().code);
  const int side = GetParam().side;
  const auto most = static_cast<int>(kind.maximum(side));
  std::vector<int> targets{most, most - 1, most / 2, most / 4, 2};
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  int judged = 0;
  for (const int target : targets) {
    for (const int parts : {2, 4, 64}) {
      SCOPED_TRACE(std::to_string(target) + " as " + std::to_string(parts));
      const PartSizes sizes = SizesOf(PlanParts({&kind, side, target}, parts), parts);
      if (sizes.total < 1000.0L * parts) {
        continue; // too few boards for parts to be even
      }
      ++judged;
      ExpectEven(sizes, sizes.exact ? 1.25L : 1.5L);
    }
  }
  EXPECT_GT(judged, 0) << "no run of this kind and side has boards enough";
}

// Many parts of the largest runs cut at a sample's boards: each of the sample's 16 runs weighs as
// many different boards as its weights amount to, so that a run whose walks died out or
// coincide does not put a part's worth of weight on a few boards (horses 64 x 64 with 1024 put
// 3.7 times the mean in one part when the runs weighed alike, kings 64 x 64 with 1023 1.54).
TEST(PartsSweep, ManyPartsOfTheLargestSampledRuns) {
  constexpr int Parts = 1000;
  constexpr int Side = 64;
  // Horses with half their maximum, kings one short of theirs.
  for (const auto& [code, target] : {std::pair{4, 1024}, std::pair{2, 1023}}) {
    const PieceRow& kind = *FindPiece(code);
    SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(target));
    const PartSizes sizes = SizesOf(PlanParts({&kind, Side, target}, Parts), Parts);
    ASSERT_EQ(sizes.forms, std::vector<SizingForm>(Parts, SizingForm::About));
    ExpectEven(sizes, 1.5L);
  }
}

std::vector<SweepCase> Cases() {
  std::vector<SweepCase> cases;
  for (int code = 1; FindPiece(code) != nullptr; ++code) {
    for (const int side : {10, 16, 24, 32, 48, 64}) {
      cases.push_back({code, side});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PartsSweep, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SweepCase>& info) {
                           return std::string(FindPiece(info.param.code)->name) + "_" +
                                  std::to_string(info.param.side);
                         });

} // namespace
