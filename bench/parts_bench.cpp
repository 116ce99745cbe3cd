// Parts: how evenly the cut points share a run out. For each case and number of parts, the
// largest part's size over the mean, from the plan's own part sizes (exact where every prefix
// of the run was counted, else estimated; "at least" where a part is only bounded below), and
// the time the plan took.
// Usage: parts_bench [code side target]: one case alone (target 0: the maximum)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board/board.h"
#include "count/cut_points.h"
#include "rules/rules.h"

namespace {

struct Case {
  int code;
  int side;
  int target; // 0: the kind's maximum
};

} // namespace

int main(int argc, char** argv) {
  std::vector<Case> cases = {{1, 8, 0},  {1, 12, 0}, {1, 16, 0}, {2, 8, 0},  {2, 16, 0},
                             {2, 32, 0}, {2, 64, 0}, {3, 8, 0},  {3, 16, 0}, {3, 32, 0},
                             {3, 64, 0}, {4, 8, 12}, {4, 8, 0},  {4, 16, 0}, {4, 64, 0},
                             {5, 8, 0},  {5, 16, 0}, {5, 32, 0}, {5, 64, 0}};
  if (argc == 4) {
    cases = {{std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3])}};
  }
  std::printf("%-18s %6s %8s %12s %10s %8s\n", "case", "parts", "sized", "total", "max/mean",
              "plan s");
  for (const Case& c : cases) {
    const PieceRow& row = *FindPiece(c.code);
    const int target = c.target > 0 ? c.target : static_cast<int>(row.maximum(c.side));
    for (const int parts : {2, 8, 64}) {
      M = c.side;
      N = target;
      const auto start = std::chrono::steady_clock::now();
      const PartPlan plan = PlanParts(row, c.side, target, parts);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      long double total = 0;
      long double largest = 0;
      bool exact = true;
      bool bounded = false; // a part only bounded below: its descents found no board
      for (int part = 1; part <= parts; ++part) {
        const Sizing size = SizePart(plan, part);
        const long double boards = size.form == SizingForm::Exact      ? ToLongDouble(size.boards)
                                   : size.form == SizingForm::Estimate ? size.estimate
                                                                       : ToLongDouble(size.boards);
        exact = exact && size.form == SizingForm::Exact;
        bounded = bounded || size.form == SizingForm::AtLeast;
        total += boards;
        largest = std::max(largest, boards);
      }
      char name[32];
      std::snprintf(name, sizeof name, "%s %d / %d", row.name, c.side, target);
      if (total < 1000.0L * parts) {
        std::printf("%-18s %6d %8s %12.3Lg %10s %8.2f\n", name, parts, exact ? "exact" : "estimate",
                    total, "(< 1000 N)", seconds);
      } else {
        std::printf("%-18s %6d %8s %12.3Lg %10.2Lf %8.2f\n", name, parts,
                    exact     ? "exact"
                    : bounded ? "at least"
                              : "estimate",
                    total, largest / (total / parts), seconds);
      }
      std::fflush(stdout);
    }
  }
}
