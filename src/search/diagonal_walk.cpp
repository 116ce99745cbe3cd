#include <array>

#include "board/board.h"
#include "search/bounds.h"
#include "search/walks.h"

namespace {

// A depth-first walk over the cells in board-index order, "empty" before "piece", that steps
// only on cells whose two diagonals are free. Each colour keeps a maximum matching of what
// still fits on its cells ahead, which is exact, so the walk enters no branch without a board.
// Passing a cell outside the matching leaves it maximum; only passing a matched cell or
// placing a piece makes that colour's matching anew.
class DiagonalWalker {
public:
  DiagonalWalker(const Emit& emit, std::uint64_t& visited)
      : emit_(emit), visited_(visited), side_(M), cells_(M * M) {
    for (int colour = 0; colour < 2; ++colour) {
      bound_[colour] = DiagonalMatching(side_, 0, held_, colour, risingOf_[colour].data());
    }
  }

  bool From(int cell, int placed) {
    ++visited_;
    if (placed == N) {
      return emit_();
    }
    if (placed + bound_[0] + bound_[1] < N) {
      return true;
    }
    int x = cell / side_;
    int y = cell % side_;
    while (cell < cells_ && !Free(x, y)) {
      // A cell a placed piece attacks is in no matching.
      ++cell;
      if (++y == side_) {
        y = 0;
        ++x;
      }
    }
    if (cell == cells_) {
      return true;
    }
    const int colour = (x + y) & 1;
    const int falling = FallingIndex(x, y);
    const std::array<std::uint8_t, 64> matching = risingOf_[colour];
    const int bound = bound_[colour];
    const bool matched = matching[falling] == (x + y) / 2;
    if (matched) {
      Rematch(colour, cell + 1);
    }
    bool goOn = From(cell + 1, placed);
    if (goOn) {
      Toggle(x, y);
      if (matched) {
        // The rest of a maximum matching that holds this cell is maximum for what is left.
        risingOf_[colour] = matching;
        risingOf_[colour][falling] = Unmatched;
        bound_[colour] = bound - 1;
      } else {
        Rematch(colour, cell + 1);
      }
      ChessBoard[x][y] = 1;
      goOn = From(cell + 1, placed + 1);
      ChessBoard[x][y] = 0;
      Toggle(x, y);
    }
    risingOf_[colour] = matching;
    bound_[colour] = bound;
    return goOn;
  }

private:
  int FallingIndex(int x, int y) const { return (x - y + side_ - 1) / 2; }

  bool Free(int x, int y) const {
    const int colour = (x + y) & 1;
    return (held_.falling[colour] >> FallingIndex(x, y) & 1U) == 0 &&
           (held_.rising[colour] >> ((x + y) / 2) & 1U) == 0;
  }

  // Holds the diagonals of a piece placed on (x, y), or frees them when it is taken back.
  void Toggle(int x, int y) {
    const int colour = (x + y) & 1;
    held_.falling[colour] ^= std::uint64_t{1} << FallingIndex(x, y);
    held_.rising[colour] ^= std::uint64_t{1} << ((x + y) / 2);
  }

  void Rematch(int colour, int from) {
    bound_[colour] = DiagonalMatching(side_, from, held_, colour, risingOf_[colour].data());
  }

  const Emit& emit_;
  std::uint64_t& visited_;
  const int side_;
  const int cells_;
  DiagonalsHeld held_{};
  std::array<std::array<std::uint8_t, 64>, 2> risingOf_{}; // each colour's matching
  int bound_[2] = {0, 0};                                  // and its size
};

} // namespace

bool DiagonalWalk(const PieceRow& /*row*/, const Emit& emit, std::uint64_t& visited) {
  DiagonalWalker walker(emit, visited);
  return walker.From(0, 0);
}
