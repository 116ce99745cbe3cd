#include <algorithm>
#include <array>
#include <mutex>
#include <random>
#include <vector>

#include "board/board.h"
#include "search/bounds.h"
#include "search/range_ends.h"
#include "search/walks.h"

namespace {

// The row walk's downward lines of a kind: all ones where it attacks along them.
Lines KindLines(const PieceRow& kind) {
  Lines lines{0, 0, 0};
  for (int i = 0; i < kind.attacks.count; ++i) {
    const Step step = kind.attacks.steps[i];
    if (step.dx == 1) {
      (step.dy == 0  ? lines.column
       : step.dy > 0 ? lines.falling
                     : lines.rising) = ~std::uint64_t{0};
    }
  }
  return lines;
}

// A depth-first walk over whole rows in board-index order: at each row first no piece, then
// one piece from the rightmost column to the leftmost (the further left the piece, the larger
// the index). The pieces placed so far reach the rows below along their downward lines, kept
// as three masks that shift one column a row; a branch is cut when the rows below can no
// longer take the pieces still missing.
class RowWalker {
public:
  explicit RowWalker(const WalkFrame& frame, int leafRow = MaskBits + 1)
      : leafRow_(leafRow), visit_(frame.visit), limits_(frame.limits), visited_(frame.visited),
        ends_(frame.ends), side_(frame.puzzle.side), target_(frame.puzzle.target),
        full_(side_ == MaskBits ? ~std::uint64_t{0} : (std::uint64_t{1} << side_) - 1),
        board_(EmptyBoard(side_)), kind_(KindLines(*frame.puzzle.kind)) {}

  // Row x is next; lines holds where the pieces placed so far reach it.
  // Tracked while the path may still meet an end of the range; a subtree off both ends never
  // meets one again, and walks untracked, as a whole walk does.
  template <bool Tracked> bool Row(int x, int placed, const Lines& lines) {
    if constexpr (Tracked) {
      if (!ends_.Tracking()) {
        return Row<false>(x, placed, lines);
      }
    }
    ++visited_;
    entered_[static_cast<std::size_t>(x)] = visited_;
    PostNow(x);
    if (StopAsked(limits_, visited_)) {
      return false;
    }
    // A node of the leaf row stands for its whole subtree (RowPrefixes).
    if (placed == target_ || x == leafRow_) {
      return (Tracked && ends_.BeforeFrom()) || visit_(board_);
    }
    const int need = target_ - placed;
    if (x == side_) {
      return true;
    }
    const int rowsBelow = side_ - x - 1;
    const int first = x * side_;
    const int last = first + side_;
    const auto choose = [&](const int* cell, auto walk) {
      if constexpr (Tracked) {
        return ends_.Try(first, last, cell, cell != nullptr ? 1 : 0, walk);
      } else {
        return walk();
      }
    };
    columns_[static_cast<std::size_t>(x)] = -1;
    const bool emptyRow = choose(nullptr, [&] {
      const Lines down{lines.column, lines.falling << 1, lines.rising >> 1};
      return rowsBelow < need || !RowsMayHold(down, {full_, rowsBelow}, need, kind_.column != 0) ||
             Row<Tracked>(x + 1, placed, down);
    });
    if (!emptyRow) {
      return false;
    }
    const std::uint64_t options = full_ & ~(lines.column | lines.falling | lines.rising);
    for (std::uint64_t left = options; left != 0;) {
      const int y = MaskBits - 1 - __builtin_clzll(left);
      const std::uint64_t piece = std::uint64_t{1} << y;
      left &= ~piece;
      const Lines next{lines.column | (piece & kind_.column),
                       (lines.falling | (piece & kind_.falling)) << 1,
                       (lines.rising | (piece & kind_.rising)) >> 1};
      const int cell = first + y;
      const bool goOn = choose(&cell, [&] {
        if (need > 1 && !RowsMayHold(next, {full_, rowsBelow}, need - 1, kind_.column != 0)) {
          return true;
        }
        board_[x][y] = 1;
        columns_[static_cast<std::size_t>(x)] = y;
        const bool goOnWith = Row<Tracked>(x + 1, placed + 1, next);
        board_[x][y] = 0;
        return goOnWith;
      });
      if (!goOn) {
        return false;
      }
    }
    return true;
  }

private:
  // Every PostEvery + 1 steps, where a watch is set: the path to the node of row x.
  void PostNow(int x) const {
    if ((visited_ & PostEvery) == 0 && limits_.watch != nullptr) {
      Post(x);
    }
  }

  // Posts the path to the node of row x, which the walk stands on.
  void Post(int x) const {
    SearchWatch& watch = *limits_.watch;
    const std::lock_guard<std::mutex> lock(watch.mutex);
    watch.columns.assign(columns_.begin(), columns_.begin() + x);
    watch.entered.assign(entered_.begin(), entered_.begin() + x + 1);
  }

  const int leafRow_; // the row whose nodes are leaves: past the board for a whole walk
  const BoardVisitor& visit_;
  const SearchLimits& limits_;
  std::uint64_t& visited_;
  RangeEnds& ends_;
  const int side_;
  const int target_;
  const std::uint64_t full_;
  Board board_;
  const Lines kind_; // all ones for each downward line the kind attacks along
  // The path: each row's piece (-1 for none) and the step its node was entered at.
  std::array<int, MaskBits> columns_{};
  std::array<std::uint64_t, MaskBits + 1> entered_{};
};

} // namespace

namespace {

// One random descent of Knuth's estimator through the row walk's tree from a node: the sum
// over its depths of the product of the branchings passed, with the walk's own cuts.
class BranchProbe {
public:
  explicit BranchProbe(const Case& puzzle)
      : kind_(KindLines(*puzzle.kind)), side_(puzzle.side), target_(puzzle.target),
        full_(side_ == MaskBits ? ~std::uint64_t{0} : (std::uint64_t{1} << side_) - 1) {}

  // Where a row's piece (bit y of piece; 0 for none) sends the lines to the row below.
  Lines Below(const Lines& lines, std::uint64_t piece) const {
    return Lines{lines.column | (piece & kind_.column),
                 (lines.falling | (piece & kind_.falling)) << 1,
                 (lines.rising | (piece & kind_.rising)) >> 1};
  }

  long double Descend(Lines lines, int x, int placed, std::mt19937_64& random) {
    long double sum = 0;
    long double product = 1;
    for (;; ++x) {
      sum += product; // the node of row x is one step
      if (placed == target_ || x == side_) {
        return sum;
      }
      const bool emptyFits = Children(lines, x, target_ - placed);
      if (children_.empty()) {
        return sum;
      }
      const std::size_t pick =
          std::uniform_int_distribution<std::size_t>(0, children_.size() - 1)(random);
      lines = children_[pick];
      placed += emptyFits && pick == 0 ? 0 : 1;
      product *= static_cast<long double>(children_.size());
    }
  }

private:
  // The children of the node of row x that the walk steps into, the empty row first where it
  // does; true when it does.
  bool Children(const Lines& lines, int x, int need) {
    const RowsBelow rest{full_, side_ - x - 1};
    const bool oneAColumn = kind_.column != 0;
    children_.clear();
    const Lines down = Below(lines, 0);
    const bool emptyFits = rest.count >= need && RowsMayHold(down, rest, need, oneAColumn);
    if (emptyFits) {
      children_.push_back(down);
    }
    for (std::uint64_t left = full_ & ~(lines.column | lines.falling | lines.rising); left != 0;
         left &= left - 1) {
      const Lines next = Below(lines, left & (~left + 1));
      if (need <= 1 || RowsMayHold(next, rest, need - 1, oneAColumn)) {
        children_.push_back(next);
      }
    }
    return emptyFits;
  }

  const Lines kind_;
  const int side_;
  const int target_;
  const std::uint64_t full_;
  std::vector<Lines> children_;
};

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
long double RowBranchSteps(const Case& puzzle, const std::vector<int>& columns, int probes,
                           std::uint64_t seed) {
  const int side = puzzle.side;
  if (side < 1 || side > MaskBits || probes < 1 || static_cast<int>(columns.size()) > side) {
    return 0;
  }
  BranchProbe probe(puzzle);
  Lines start{0, 0, 0};
  int placed = 0;
  for (const int y : columns) {
    start = probe.Below(start, y < 0 ? 0 : std::uint64_t{1} << y);
    placed += y < 0 ? 0 : 1;
  }
  std::mt19937_64 random(seed);
  long double sum = 0;
  for (int i = 0; i < probes; ++i) {
    sum += probe.Descend(start, static_cast<int>(columns.size()), placed, random);
  }
  return sum / probes;
}

bool RowPrefixes(const Case& puzzle, int rows, const BoardRange& range, const BoardVisitor& visit) {
  if (puzzle.side < 1 || puzzle.target < 1) {
    return visit(EmptyBoard(puzzle.side));
  }
  std::uint64_t steps = 0;
  RangeEnds ends(range, puzzle.side * puzzle.side);
  const SearchLimits limits;
  RowWalker walker({puzzle, ends, limits, visit, steps}, std::max(0, rows));
  return walker.Row<true>(0, 0, Lines{0, 0, 0});
}

bool RowWalk(const WalkFrame& frame) {
  RowWalker walker(frame);
  return walker.Row<true>(0, 0, Lines{0, 0, 0});
}
