#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "base/on_threads.h"
#include "count/count.h"

namespace {

// Past this side the count takes more than a second or two on two cores.
constexpr int LargestSide = 16;

// The eight symmetries of the square; a board of queens is a column for each row.
constexpr int Symmetries = 8;

// A piece of the work: the first row's queen and the second's, as columns. A queen in the
// corner (column 0) stands for the boards with a queen in any corner; any other first queen
// stands for the boards without one.
struct Opening {
  int first;
  int second;
};

// Counts the boards of one opening, row by row with column and diagonal masks. Every board
// of queens has eight images under the symmetries of the square, and only one of each set of
// images is counted, weighted by the size of the set:
// - With a queen in a corner (only one corner can hold one), the images with it in the top
//   left corner are the board and its transpose; of the two, the one whose column 1 has its
//   queen below the row of the second row's queen stands for all eight.
// - Without one, the least image (comparing the columns row by row) has the queen of the
//   first row at the least distance t from a corner of any queen on an edge, so the walk keeps
//   the edge columns empty in the first and last t rows and the last row's queen at least t
//   from the corners. Each board left is compared with its images at the end.
class QueenWalk {
public:
  QueenWalk(int side, const std::atomic<bool>* stop)
      : side_(side), full_((1U << side) - 1), edges_(1U | (1U << (side - 1))), stop_(stop) {}

  // True once stop is set and the walk has left off.
  bool Stopped() const { return stopped_; }

  std::uint64_t Count(const Opening& opening) {
    ways_ = 0;
    const std::uint32_t first = 1U << opening.first;
    const std::uint32_t second = 1U << opening.second;
    columns_[0] = opening.first;
    columns_[1] = opening.second;
    const std::uint32_t used = first | second;
    const std::uint32_t left = ((first << 1) | second) << 1;
    const std::uint32_t right = ((first >> 1) | second) >> 1;
    if (opening.first == 0) {
      below_ = opening.second;
      Corner(2, used, left, right);
      return ways_ * Symmetries;
    }
    bound_ = opening.first;
    Edge(2, used, left, right);
    return ways_;
  }

private:
  // Looks at the stop flag in the upper half of the rows, whose subtrees take well under a
  // millisecond each.
  bool StopAsked(int x) {
    if (x <= side_ / 2 && stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
      stopped_ = true;
    }
    return stopped_;
  }

  void Corner(int x, std::uint32_t used, std::uint32_t left, std::uint32_t right) {
    if (StopAsked(x)) {
      return;
    }
    std::uint32_t free = full_ & ~(used | left | right);
    if (x < below_) {
      free &= ~2U; // column 1's queen stands below row below_
    }
    if (x == side_ - 1) {
      ways_ += free != 0 ? 1 : 0;
      return;
    }
    while (free != 0) {
      const std::uint32_t bit = free & (0U - free);
      free ^= bit;
      Corner(x + 1, used | bit, (left | bit) << 1, (right | bit) >> 1);
    }
  }

  void Edge(int x, std::uint32_t used, std::uint32_t left, std::uint32_t right) {
    if (StopAsked(x)) {
      return;
    }
    std::uint32_t free = full_ & ~(used | left | right);
    if (x < bound_ || x >= side_ - bound_) {
      free &= ~edges_;
    }
    if (x == side_ - 1) {
      if (free != 0) {
        const int y = __builtin_ctz(free);
        if (y >= bound_ && y < side_ - bound_) {
          columns_[static_cast<std::size_t>(x)] = y;
          ways_ += Weight();
        }
      }
      return;
    }
    while (free != 0) {
      const std::uint32_t bit = free & (0U - free);
      free ^= bit;
      columns_[static_cast<std::size_t>(x)] = __builtin_ctz(bit);
      Edge(x + 1, used | bit, (left | bit) << 1, (right | bit) >> 1);
    }
  }

  // The size of the board's set of images when the board is the least of them, else 0.
  std::uint64_t Weight() const {
    std::array<int, LargestSide> rowOf{};
    for (int x = 0; x < side_; ++x) {
      rowOf[static_cast<std::size_t>(columns_[static_cast<std::size_t>(x)])] = x;
    }
    const int last = side_ - 1;
    auto column = [&](int x) { return columns_[static_cast<std::size_t>(x)]; };
    auto row = [&](int y) { return rowOf[static_cast<std::size_t>(y)]; };
    int same = 1;
    for (int symmetry = 1; symmetry < Symmetries; ++symmetry) {
      // Bit 0: mirror the columns; bit 1: mirror the rows; bit 2: swap rows and columns.
      const bool flipColumns = (symmetry & 1) != 0;
      const bool flipRows = (symmetry & 2) != 0;
      const bool swap = (symmetry & 4) != 0;
      int order = 0;
      for (int x = 0; x < side_ && order == 0; ++x) {
        const int from = flipRows ? last - x : x;
        const int mapped = swap ? row(from) : column(from);
        const int image = flipColumns ? last - mapped : mapped;
        order = image < column(x) ? -1 : image > column(x) ? 1 : 0;
      }
      if (order < 0) {
        return 0;
      }
      same += order == 0 ? 1 : 0;
    }
    return static_cast<std::uint64_t>(Symmetries / same);
  }

  const int side_;
  const std::uint32_t full_;
  const std::uint32_t edges_;
  const std::atomic<bool>* stop_;
  bool stopped_ = false;
  int below_ = 0;
  int bound_ = 0;
  std::uint64_t ways_ = 0;
  std::array<int, LargestSide> columns_{};
};

std::vector<Opening> Openings(int side) {
  std::vector<Opening> openings;
  for (int first = 0; first < side / 2; ++first) {
    for (int second = 0; second < side; ++second) {
      const bool corner = first == 0;
      // Not attacked by the first; with a corner queen, the second row's right of column 1;
      // without, off the edges when the edge columns are kept empty there.
      const bool attacked = second >= first - 1 && second <= first + 1;
      const bool edge = second == 0 || second == side - 1;
      if (!attacked && !(corner && second < 2) && !(!corner && first > 1 && edge)) {
        openings.push_back({first, second});
      }
    }
  }
  return openings;
}

} // namespace

std::optional<mpz_class> CountQueensAtMaximum(int side, int target, const std::atomic<bool>* stop,
                                              int threads) {
  if (target != side || side > LargestSide) {
    return std::nullopt;
  }
  if (side < 4) {
    // No two queens leave each other alone on 2 x 2 (and one queen fills 1 x 1).
    return mpz_class(side == 1 ? 1 : 0);
  }
  const std::vector<Opening> openings = Openings(side);
  std::atomic<std::size_t> nextOpening{0};
  std::atomic<std::uint64_t> total{0};
  std::atomic<bool> stopped{false};
  auto work = [&] {
    QueenWalk walk(side, stop);
    std::uint64_t ways = 0;
    for (std::size_t i = nextOpening++; i < openings.size() && !walk.Stopped(); i = nextOpening++) {
      ways += walk.Count(openings[i]);
    }
    total += ways;
    stopped = stopped || walk.Stopped();
  };
  OnThreads(threads, [&work](int /*index*/) { work(); });
  if (stopped) {
    return std::nullopt;
  }
  return mpz_class(static_cast<unsigned long>(total.load()));
}
