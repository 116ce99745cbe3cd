#include <array>
#include <vector>

#include "board/board.h"
#include "search/bounds.h"
#include "search/walks.h"

namespace {

// A depth-first walk over the cells in board-index order, "empty" before "piece", that steps
// only on cells whose two diagonals are free. Each colour keeps a maximum matching of what
// still fits on its cells ahead, which is exact, so the walk enters no branch without a board.
// Passing a cell outside the matching leaves it maximum, and so does taking a matched cell for
// a piece, less that cell; only passing a matched cell or taking another one makes that
// colour's matching anew.
class DiagonalWalker {
public:
  DiagonalWalker(const Emit& emit, std::uint64_t& visited)
      : emit_(emit), visited_(visited), side_(M), cells_(M * M) {
    for (int colour = 0; colour < 2; ++colour) {
      bound_[colour] = DiagonalMatching(side_, 0, held_, colour, risingOf_[colour]);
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
    const int other = bound_[colour ^ 1];
    const int bound = bound_[colour];
    const bool matched = risingOf_[colour][falling] == (x + y) / 2;
    // Empty: a cell outside the matching leaves it maximum.
    if (!matched) {
      if (!From(cell + 1, placed)) {
        return false;
      }
    } else if (placed + other + CachedBound(colour, cell + 1) >= N) {
      const Matching saved = risingOf_[colour];
      Rematch(colour, cell + 1);
      const bool goOn = From(cell + 1, placed);
      risingOf_[colour] = saved;
      bound_[colour] = bound;
      if (!goOn) {
        return false;
      }
    }
    // A piece: the rest of a maximum matching that holds this cell is maximum for what is
    // left; any other cell needs a matching of its own, when the count says it may pay.
    Toggle(x, y);
    bool goOn = true;
    if (matched) {
      risingOf_[colour][falling] = Unmatched;
      bound_[colour] = bound - 1;
      goOn = Place(x, y, cell, placed);
      risingOf_[colour][falling] = static_cast<std::uint8_t>((x + y) / 2);
      bound_[colour] = bound;
    } else if (placed + 1 + other + CachedBound(colour, cell + 1) >= N) {
      const Matching saved = risingOf_[colour];
      Rematch(colour, cell + 1);
      goOn = Place(x, y, cell, placed);
      risingOf_[colour] = saved;
      bound_[colour] = bound;
    }
    Toggle(x, y);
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

  bool Place(int x, int y, int cell, int placed) {
    ChessBoard[x][y] = 1;
    const bool goOn = From(cell + 1, placed + 1);
    ChessBoard[x][y] = 0;
    return goOn;
  }

  // The size of the colour's maximum matching from cell from on, remembered by the diagonals
  // held: the walk comes back to the same cells with the same diagonals held on one colour
  // whenever only the other colour changed.
  int CachedBound(int colour, int from) {
    const std::uint64_t falling = held_.falling[colour];
    const std::uint64_t rising = held_.rising[colour];
    // Multiplying by odd constants spreads the bits of each mask over the whole word.
    constexpr std::uint64_t SpreadFalling = 0x9E3779B97F4A7C15ULL;
    constexpr std::uint64_t SpreadRising = 0xC2B2AE3D27D4EB4FULL;
    constexpr int Fold = 29;
    std::uint64_t key = (falling * SpreadFalling) ^ (rising * SpreadRising) ^
                        static_cast<std::uint64_t>(from * 2 + colour);
    key ^= key >> Fold;
    Known& known = known_[key & (known_.size() - 1)];
    if (known.from != from * 2 + colour || known.falling != falling || known.rising != rising) {
      known = {falling, rising, from * 2 + colour, DiagonalBound(side_, from, held_, colour)};
    }
    return known.bound;
  }

  void Rematch(int colour, int from) {
    bound_[colour] = DiagonalMatching(side_, from, held_, colour, risingOf_[colour]);
  }

  const Emit& emit_;
  std::uint64_t& visited_;
  const int side_;
  const int cells_;
  DiagonalsHeld held_{};
  std::array<Matching, 2> risingOf_{}; // each colour's matching
  int bound_[2] = {0, 0};              // and its size
  // Counts remembered: a table of 2^16 entries (1.5 MB), 2^12 on small boards.
  static constexpr int SmallSide = 16;
  static constexpr int SmallTableBits = 12;
  static constexpr int TableBits = 16;
  struct Known {
    std::uint64_t falling;
    std::uint64_t rising;
    int from; // 2 * cell + colour, -1 for none
    int bound;
  };
  std::vector<Known> known_ = std::vector<Known>(
      std::size_t{1} << (M <= SmallSide ? SmallTableBits : TableBits), Known{0, 0, -1, 0});
};

} // namespace

bool DiagonalWalk(const PieceRow& /*row*/, const Emit& emit, std::uint64_t& visited) {
  DiagonalWalker walker(emit, visited);
  return walker.From(0, 0);
}
