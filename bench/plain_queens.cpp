#include "plain_queens.h"

namespace {

// Bit j of a row mask is column side - 1 - j, so a row's mask is its value in the board index
// and the lowest free bit is the queen that comes first.
struct Enumerator {
  int side;
  std::uint64_t full;
  bool firstOnly;
  bool lookAhead;
  PlainResult result{0, 0};
  std::vector<std::uint64_t> placed; // the queen's bit of each row filled so far

  // False when a row from x on, or a column not yet used, has no free cell left.
  [[nodiscard]] bool Open(int x, std::uint64_t cols, std::uint64_t left,
                          std::uint64_t right) const {
    std::uint64_t reachable = 0;
    for (int t = 0; t < side - x; ++t) {
      const std::uint64_t avail = full & ~(cols | (left << t) | (right >> t));
      if (avail == 0) {
        return false;
      }
      reachable |= avail;
    }
    return (reachable | cols) == full;
  }

  // Fills row x given the columns and the two diagonals the queens above attack in it.
  bool Walk(int x, std::uint64_t cols, std::uint64_t left, std::uint64_t right) {
    if (x == side) {
      ++result.boards;
      return firstOnly;
    }
    for (std::uint64_t avail = full & ~(cols | left | right); avail != 0; avail &= avail - 1) {
      const std::uint64_t bit = avail & (~avail + 1);
      const std::uint64_t nextCols = cols | bit;
      const std::uint64_t nextLeft = ((left | bit) << 1) & full;
      const std::uint64_t nextRight = (right | bit) >> 1;
      if (lookAhead && !Open(x + 1, nextCols, nextLeft, nextRight)) {
        continue;
      }
      ++result.nodes;
      placed[x] = bit;
      if (Walk(x + 1, nextCols, nextLeft, nextRight)) {
        return true;
      }
    }
    return false;
  }
};

Enumerator Make(int side, bool firstOnly, bool lookAhead) {
  const std::uint64_t full = side >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << side) - 1;
  return Enumerator{side,      full,   firstOnly,
                    lookAhead, {0, 0}, std::vector<std::uint64_t>(static_cast<std::size_t>(side))};
}

} // namespace

PlainResult CountPlainQueens(int side) {
  Enumerator walk = Make(side, false, false);
  walk.Walk(0, 0, 0, 0);
  return walk.result;
}

PlainResult FirstPlainQueens(int side, bool lookAhead, std::vector<int>& columns) {
  Enumerator walk = Make(side, true, lookAhead);
  columns.clear();
  if (walk.Walk(0, 0, 0, 0)) {
    for (const std::uint64_t bit : walk.placed) {
      int j = 0;
      while ((bit >> j) != 1) {
        ++j;
      }
      columns.push_back(side - 1 - j);
    }
  }
  return walk.result;
}
