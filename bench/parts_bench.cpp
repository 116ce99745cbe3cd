// Parts: how evenly the cut points share a run out. For each case and number of parts, the
// largest part's size over the mean from the plan's own part sizes (exact where every prefix
// of the run was counted, else the walks' estimate), the same from the parts' boards
// counted by walking them where the run is small enough, kings at the maximum sized again with
// more walks, and the time the plan took.
// Usage: parts_bench [code side target [parts]]: one case alone (target 0: the maximum); with
// parts, each part's size from the plan, one a line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "board/chess_board.h"
#include "estimate/estimate_models.h"
#include "parts/cut_points.h"
#include "rules/rules.h"
#include "search/range.h"
#include "search/search.h"

namespace {

struct PlanCase {
  int code;
  int side;
  int target; // 0: the kind's maximum
};

// Runs up to this many boards have their parts counted by walking them; larger ones are cut
// short there.
constexpr long double Walkable = 2e7L;
// Plans of up to this many parts are checked so.
constexpr int Checked = 64;
// Kings at the maximum and queens: the walks, and the first seed, that size the plan's
// prefixes again, 16 times the plan's (kings: one sample for all).
constexpr std::size_t SharedResizeWalks = 4096;
constexpr std::size_t QueenResizeWalks = 4096;
constexpr std::uint64_t ResizeSeed = 0x5eed;

long double PartBoards(const PartPlan& plan, int part) {
  const Sizing size = SizePart(plan, part);
  return size.form == SizingForm::Exact ? ToLongDouble(size.boards) : size.estimate;
}

// The largest of the parts' own boards over their mean, walked where the plan puts the run
// within reach (a walk past it is cut short there, "-").
std::string CountedBalance(const PieceRow& kind, int side, int target, const PartPlan& plan,
                           int parts) {
  std::uint64_t all = 0;
  std::uint64_t most = 0;
  bool whole = true;
  for (int part = 1; part <= parts && whole; ++part) {
    std::uint64_t boards = 0;
    whole = Walk({&kind, side, target}, PartRange(plan, part), {},
                 [&boards, &all](const Board& /*board*/) {
                   ++boards;
                   return static_cast<long double>(all + boards) <= Walkable;
                 });
    all += boards;
    most = std::max(most, boards);
  }
  char counted[16] = "-";
  if (!whole) {
    std::snprintf(counted, sizeof counted, "-");
  } else if (all >= 1000U * static_cast<std::uint64_t>(parts)) {
    std::snprintf(counted, sizeof counted, "%.2f",
                  static_cast<double>(most) * parts / static_cast<double>(all));
  } else {
    std::snprintf(counted, sizeof counted, "(< 1000 N)");
  }
  return counted;
}

// Kings at the maximum (bands) and queens: each estimated prefix sized again with 16 times the
// walks and other seeds, the parts' balance by those sizes.
std::string ResizedBalance(int side, int target, bool bands, const PartPlan& plan, int parts) {
  std::optional<walk::KingsSample> shared;
  std::optional<walk::KingsCursor> cursor; // the prefixes in order share their rows
  if (bands) {
    shared.emplace(side, SharedResizeWalks, ResizeSeed);
    cursor.emplace(*shared);
  }
  long double all = 0;
  long double most = 0;
  for (int part = 1; part <= parts; ++part) {
    long double boards = 0;
    for (std::size_t i = plan.firsts[static_cast<std::size_t>(part) - 1];
         i < plan.firsts[static_cast<std::size_t>(part)]; ++i) {
      const PrefixSize& size = plan.prefixes[i];
      if (size.exact) {
        boards += size.estimate;
      } else if (bands) {
        boards += cursor->Below(size.start, size.cell);
      } else {
        boards +=
            walk::QueensBelow(side, target, size.start, size.cell, QueenResizeWalks, ResizeSeed + i)
                .value_or(size.estimate);
      }
    }
    all += boards;
    most = std::max(most, boards);
  }
  char resized[16];
  std::snprintf(resized, sizeof resized, "%.2Lf", most / (all / parts));
  return resized;
}

// One line of the table: the plan of c's run in parts, its sizes, balance and time.
void PlanLine(const PlanCase& c, int parts) {
  const PieceRow& kind = *FindPiece(c.code);
  const int target = c.target > 0 ? c.target : static_cast<int>(kind.maximum(c.side));
  const bool check = parts <= Checked;
  M = c.side;
  N = target;
  const auto start = std::chrono::steady_clock::now();
  const PartPlan plan = PlanParts({&kind, c.side, target}, parts);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long double total = 0;
  long double largest = 0;
  bool exact = true;
  for (int part = 1; part <= parts; ++part) {
    exact = exact && SizePart(plan, part).form == SizingForm::Exact;
    const long double boards = PartBoards(plan, part);
    total += boards;
    largest = std::max(largest, boards);
  }
  const std::string counted = check && !exact && total <= Walkable
                                  ? CountedBalance(kind, c.side, target, plan, parts)
                                  : "-";
  const bool bands = kind.estimate == EstimateKind::Squares && target == kind.maximum(c.side);
  const bool rows = kind.estimate == EstimateKind::Queens;
  const std::string resized =
      check && !exact && (bands || rows) ? ResizedBalance(c.side, target, bands, plan, parts) : "-";
  char name[32];
  std::snprintf(name, sizeof name, "%s %d / %d", kind.name, c.side, target);
  char balance[16] = "(< 1000 N)";
  if (total >= 1000.0L * parts) {
    std::snprintf(balance, sizeof balance, "%.2Lf", largest / (total / parts));
  }
  std::printf("%-18s %6d %8s %12.3Lg %10s %10s %8s %8.2f\n", name, parts,
              exact ? "exact" : "estimate", total, balance, counted.c_str(), resized.c_str(),
              seconds);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  std::vector<PlanCase> cases = {{1, 8, 0},  {1, 12, 0}, {1, 14, 0}, {1, 16, 0}, {1, 20, 0},
                                 {1, 32, 0}, {1, 64, 0}, {2, 8, 0},  {2, 16, 0}, {2, 32, 0},
                                 {2, 64, 0}, {3, 8, 0},  {3, 16, 0}, {3, 32, 0}, {3, 64, 0},
                                 {4, 8, 12}, {4, 8, 0},  {4, 16, 0}, {4, 64, 0}, {5, 8, 0},
                                 {5, 12, 0}, {5, 16, 0}, {5, 20, 0}, {5, 32, 0}, {5, 64, 0}};
  if (argc >= 4) {
    cases = {{std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3])}};
  }
  if (argc == 5) {
    const PlanCase& c = cases[0];
    const PieceRow& kind = *FindPiece(c.code);
    M = c.side;
    N = c.target > 0 ? c.target : static_cast<int>(kind.maximum(c.side));
    const int parts = std::atoi(argv[4]);
    const PartPlan plan = PlanParts({&kind, M, N}, parts);
    for (int part = 1; part <= parts; ++part) {
      std::printf("%d %.6Lg\n", part, PartBoards(plan, part));
    }
    return 0;
  }
  std::printf("%-18s %6s %8s %12s %10s %10s %8s %8s\n", "case", "parts", "sized", "total",
              "max/mean", "counted", "resized", "plan s");
  for (const PlanCase& c : cases) {
    // The most parts a run takes, for the plan's time: its parts are not walked or sized again.
    for (const int parts : {2, 8, 64, MostParts}) {
      PlanLine(c, parts);
    }
  }
}
