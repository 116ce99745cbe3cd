#include "board/board.h"
#include "search/bounds.h"
#include "search/range_ends.h"
#include "search/walks.h"

namespace {

// A depth-first walk over whole rows in board-index order: at each row first no piece, then
// one piece from the rightmost column to the leftmost (the further left the piece, the larger
// the index). The pieces placed so far reach the rows below along their downward lines, kept
// as three masks that shift one column a row; a branch is cut when the rows below can no
// longer take the pieces still missing.
class RowWalker {
public:
  RowWalker(const PieceRow& row, const Emit& emit, std::uint64_t& visited, RangeEnds* ends)
      : emit_(emit), visited_(visited), ends_(ends != nullptr ? *ends : whole_), side_(M),
        full_(M == MaskBits ? ~std::uint64_t{0} : (std::uint64_t{1} << M) - 1) {
    for (int i = 0; i < row.attacks.count; ++i) {
      const Step step = row.attacks.steps[i];
      if (step.dx == 1) {
        (step.dy == 0 ? column_ : step.dy > 0 ? falling_ : rising_) = ~std::uint64_t{0};
      }
    }
  }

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
    if (StopAsked(visited_)) {
      return false;
    }
    if (placed == N) {
      return (Tracked && ends_.BeforeFrom()) || emit_();
    }
    const int need = N - placed;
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
    const bool emptyRow = choose(nullptr, [&] {
      const Lines down{lines.column, lines.falling << 1, lines.rising >> 1};
      return rowsBelow < need || !RowsMayHold(down, {full_, rowsBelow}, need, column_ != 0) ||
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
      const Lines next{lines.column | (piece & column_), (lines.falling | (piece & falling_)) << 1,
                       (lines.rising | (piece & rising_)) >> 1};
      const int cell = first + y;
      const bool goOn = choose(&cell, [&] {
        if (need > 1 && !RowsMayHold(next, {full_, rowsBelow}, need - 1, column_ != 0)) {
          return true;
        }
        ChessBoard[x][y] = 1;
        const bool goOnWith = Row<Tracked>(x + 1, placed + 1, next);
        ChessBoard[x][y] = 0;
        return goOnWith;
      });
      if (!goOn) {
        return false;
      }
    }
    return true;
  }

private:
  const Emit& emit_;
  std::uint64_t& visited_;
  RangeEnds whole_;
  RangeEnds& ends_;
  const int side_;
  const std::uint64_t full_;
  // All ones for each downward line the kind attacks along, 0 for the others.
  std::uint64_t column_ = 0;
  std::uint64_t falling_ = 0;
  std::uint64_t rising_ = 0;
};

} // namespace

bool RowWalk(const PieceRow& row, const Emit& emit, std::uint64_t& visited, RangeEnds* ends) {
  RowWalker walker(row, emit, visited, ends);
  return walker.Row<true>(0, 0, Lines{0, 0, 0});
}
