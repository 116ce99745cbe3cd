#include "parts/sample_plan.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "estimate/estimate.h"
#include "estimate/estimate_models.h"
#include "estimate/sizing.h"

namespace plan {

namespace {

// The cells the sample's walks take (about a second on the 2-core machine); many parts take
// more walks, BoardsAPart boards for each, within MostSampleCells, so that a part's weight rests
// on many walks. Fewer different boards than parts leave the run to the prefixes: some part
// would start at no board of its own. (Tens of thousands of parts outrun the sample's boards,
// yet a board a part still cuts more evenly than the prefixes, which leave most parts empty.)
constexpr double SampleCells = 320e6;
constexpr double MostSampleCells = 8 * SampleCells;
constexpr std::size_t BoardsAPart = 32;
constexpr std::size_t FewestBoardsAPart = 1;

using walk::WeighedBoard;

// Whether one comes before other in the order of board indices (the lower cell the higher bit).
bool Before(const WeighedBoard& one, const WeighedBoard& other) {
  for (std::size_t x = 0; x < one.rows.size(); ++x) {
    if (one.rows[x] != other.rows[x]) {
      const std::uint64_t first = (one.rows[x] ^ other.rows[x]) & -(one.rows[x] ^ other.rows[x]);
      return (other.rows[x] & first) != 0;
    }
  }
  return false;
}

Placement PlacementOfRows(const WeighedBoard& board, int side) {
  Placement cells;
  for (int x = 0; x < side; ++x) {
    for (std::uint64_t row = board.rows[static_cast<std::size_t>(x)]; row != 0; row &= row - 1) {
      cells.push_back(x * side + __builtin_ctzll(row));
    }
  }
  return cells;
}

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::optional<PartPlan> SamplePlan(const Case& puzzle, int parts, int threads, double effort,
                                   const std::optional<mpz_class>& counted) {
  std::optional<std::vector<WeighedBoard>> sample =
      walk::SampleBoards(puzzle,
                         {effort * SampleCells, effort * MostSampleCells,
                          BoardsAPart * static_cast<std::size_t>(parts)},
                         threads);
  if (!sample) {
    return std::nullopt;
  }
  std::vector<WeighedBoard>& boards = *sample;
  std::stable_sort(boards.begin(), boards.end(), Before);
  // A board drawn by several walks is one board, with their weight.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < boards.size(); ++i) {
    if (kept > 0 && boards[kept - 1].rows == boards[i].rows) {
      boards[kept - 1].weight += boards[i].weight;
    } else {
      boards[kept++] = boards[i];
    }
  }
  boards.resize(kept);
  const auto count = static_cast<std::size_t>(parts);
  if (boards.size() < FewestBoardsAPart * count) {
    return std::nullopt;
  }
  long double total = 0;
  for (const WeighedBoard& board : boards) {
    total += board.weight;
  }
  // The parts' estimates are the sample's shares of the run's size as the count gives it:
  // exact where it reaches, else its own estimate.
  const long double size =
      counted ? ToLongDouble(*counted) : EstimateCount(puzzle, effort, nullptr, threads).boards;
  const long double scale = total > 0 && size > 0 ? size / total : 1;
  // Each part from the board whose weight before it comes nearest its share, one board on at
  // least from the last part's.
  std::vector<std::size_t> firsts(count + 1, 0);
  firsts.back() = boards.size();
  std::size_t next = 0;
  long double before = 0;
  for (std::size_t part = 1; part < count; ++part) {
    const long double share =
        total * static_cast<long double>(part) / static_cast<long double>(count);
    const std::size_t least = firsts[part - 1] + 1;
    while (next < boards.size() - (count - part) &&
           (next < least ||
            std::abs(before + boards[next].weight - share) <= std::abs(before - share))) {
      before += boards[next].weight;
      ++next;
    }
    firsts[part] = next;
  }
  PartPlan plan;
  plan.prefixes.resize(count);
  plan.firsts.resize(count + 1);
  for (std::size_t part = 0; part < count; ++part) {
    PrefixSize& size = plan.prefixes[part];
    if (part > 0) {
      size.start = PlacementOfRows(boards[firsts[part]], puzzle.side);
    }
    size.count = static_cast<unsigned long>(firsts[part + 1] - firsts[part]); // laid: boards
    for (std::size_t i = firsts[part]; i < firsts[part + 1]; ++i) {
      size.estimate += boards[i].weight;
    }
    size.estimate *= scale;
    plan.firsts[part] = part;
  }
  plan.firsts.back() = count;
  return plan;
}

} // namespace plan
