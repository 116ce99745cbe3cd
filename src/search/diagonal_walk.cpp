#include <algorithm>
#include <array>

#include "board/board.h"
#include "search/bounds.h"
#include "search/walks.h"

namespace {

// A depth-first walk over the cells in board-index order, "empty" before "piece", that steps
// only on cells whose two diagonals are free. Each colour keeps a maximum matching of what
// still fits on its cells ahead, which is exact, so the walk enters no branch without a board.
//
// While the pieces placed and the two counts exceed the target (the slack), either choice on a
// free cell costs one piece at most and is taken: passing a cell outside the matching, or
// taking a matched cell for a piece, leaves the rest maximum; the other choice matches that
// colour anew. Once there is no slack, each colour must keep its most pieces on its own: its
// partition of free cells (FirstDiagonalChoice) says which cells leave both choices, and up to
// the first of them every matched cell takes a piece and every other stays empty, so the walk
// goes from one such cell to the next and places the matched cells between them at once.
class DiagonalWalker {
public:
  DiagonalWalker(const Emit& emit, std::uint64_t& visited, const StepProbe* probe)
      : emit_(emit), visited_(visited), probe_(probe), side_(M), cells_(M * M) {
    for (int colour = 0; colour < 2; ++colour) {
      bound_[colour] = DiagonalMatching(side_, 0, held_, colour, risingOf_[colour]);
    }
  }

  bool From(int cell, int placed) {
    ++visited_;
    if (placed == N) {
      return emit_();
    }
    const int bound = bound_[0] + bound_[1];
    Probe(cell, placed, bound);
    if (placed + bound < N) {
      return true;
    }
    if (placed + bound == N) {
      for (int colour = 0; colour < 2; ++colour) {
        Plan(colour, cell);
      }
      return Tight(cell, placed);
    }
    int x = cell / side_;
    int y = cell % side_;
    while (!Free(x, y)) {
      // A cell a placed piece attacks is in no matching; the slack keeps a free cell ahead.
      ++cell;
      if (++y == side_) {
        y = 0;
        ++x;
      }
    }
    const int colour = (x + y) & 1;
    const int falling = FallingIndex(x, y);
    const int before = bound_[colour];
    const bool matched = risingOf_[colour][falling] == (x + y) / 2;
    if (!matched) {
      if (!From(cell + 1, placed)) {
        return false;
      }
    } else {
      const Matching saved = risingOf_[colour];
      Rematch(colour, cell + 1);
      const bool goOn = From(cell + 1, placed);
      risingOf_[colour] = saved;
      bound_[colour] = before;
      if (!goOn) {
        return false;
      }
    }
    Toggle(x, y);
    ChessBoard[x][y] = 1;
    bool goOn = true;
    if (matched) {
      risingOf_[colour][falling] = Unmatched;
      bound_[colour] = before - 1;
      goOn = From(cell + 1, placed + 1);
      risingOf_[colour][falling] = static_cast<std::uint8_t>((x + y) / 2);
    } else {
      const Matching saved = risingOf_[colour];
      Rematch(colour, cell + 1);
      goOn = From(cell + 1, placed + 1);
      risingOf_[colour] = saved;
    }
    bound_[colour] = before;
    ChessBoard[x][y] = 0;
    Toggle(x, y);
    return goOn;
  }

private:
  // Without slack: what a colour does from a cell on. Up to choice, the cells forced[next] to
  // forced[count - 1] take a piece and no other; choice leaves both.
  struct Course {
    int choice;
    int next;
    int count;
    std::array<int, MaskBits> forced;
  };

  // Both colours have their course from cell on, and placed + bound_[0] + bound_[1] == N.
  bool Tight(int cell, int placed) {
    ++visited_;
    Probe(cell, placed, bound_[0] + bound_[1]);
    const int choice = std::min(course_[0].choice, course_[1].choice);
    const int firstForced[2] = {course_[0].next, course_[1].next};
    int added = 0;
    for (int colour = 0; colour < 2; ++colour) {
      Course& course = course_[colour];
      for (; course.next < course.count && course.forced[course.next] < choice; ++course.next) {
        Place(course.forced[course.next]);
        --bound_[colour];
        ++added;
      }
    }
    const bool goOn = choice == cells_ ? emit_() : Choose(choice, placed + added);
    for (int colour = 0; colour < 2; ++colour) {
      Course& course = course_[colour];
      for (int index = firstForced[colour]; index < course.next; ++index) {
        Lift(course.forced[index]);
        ++bound_[colour];
      }
      course.next = firstForced[colour];
    }
    return goOn;
  }

  // Both choices on cell, a choice of its colour's course.
  bool Choose(int cell, int placed) {
    const int x = cell / side_;
    const int y = cell % side_;
    const int colour = (x + y) & 1;
    const int falling = FallingIndex(x, y);
    const bool matched = risingOf_[colour][falling] == (x + y) / 2;
    const Course savedCourse = course_[colour];
    const Matching saved = risingOf_[colour];
    const int before = bound_[colour];
    if (matched) {
      Rematch(colour, cell + 1);
    }
    Plan(colour, cell + 1);
    bool goOn = Tight(cell + 1, placed);
    risingOf_[colour] = saved;
    bound_[colour] = before;
    if (goOn) {
      Place(cell);
      if (matched) {
        risingOf_[colour][falling] = Unmatched;
        bound_[colour] = before - 1;
      } else {
        Rematch(colour, cell + 1);
      }
      Plan(colour, cell + 1);
      goOn = Tight(cell + 1, placed + 1);
      Lift(cell);
      risingOf_[colour] = saved;
      bound_[colour] = before;
    }
    course_[colour] = savedCourse;
    return goOn;
  }

  // The colour's course from cell from on, from its maximum matching.
  void Plan(int colour, int from) {
    Course& course = course_[colour];
    course.choice = FirstDiagonalChoice(side_, from, held_, colour, risingOf_[colour]);
    course.next = 0;
    course.count = 0;
    std::array<std::uint64_t, MaskBits> rows{};
    for (int falling = 0; falling < side_; ++falling) {
      const int rising = risingOf_[colour][falling];
      if (rising == Unmatched || (held_.falling[colour] >> falling & 1U) != 0) {
        continue;
      }
      const int cell = DiagonalCell(side_, colour, {falling, rising});
      if (cell < course.choice) {
        rows[cell / side_] |= std::uint64_t{1} << (cell % side_);
      }
    }
    const int lastRow = std::min(course.choice, cells_ - 1) / side_;
    for (int x = from / side_; x <= lastRow; ++x) {
      for (std::uint64_t left = rows[x]; left != 0; left &= left - 1) {
        course.forced[course.count++] = x * side_ + __builtin_ctzll(left);
      }
    }
  }

  void Probe(int cell, int placed, int bound) const {
    if (probe_ != nullptr) {
      (*probe_)(WalkStep{cell, placed, bound});
    }
  }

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

  // Places a piece on cell, or takes it back.
  void Place(int cell) {
    ChessBoard[cell / side_][cell % side_] = 1;
    Toggle(cell / side_, cell % side_);
  }

  void Lift(int cell) {
    ChessBoard[cell / side_][cell % side_] = 0;
    Toggle(cell / side_, cell % side_);
  }

  void Rematch(int colour, int from) {
    bound_[colour] = DiagonalMatching(side_, from, held_, colour, risingOf_[colour]);
  }

  const Emit& emit_;
  std::uint64_t& visited_;
  const StepProbe* probe_;
  const int side_;
  const int cells_;
  DiagonalsHeld held_{};
  std::array<Matching, 2> risingOf_{}; // each colour's matching
  int bound_[2] = {0, 0};              // and its size
  std::array<Course, 2> course_{};     // each colour's course, without slack
};

} // namespace

bool DiagonalWalk(const PieceRow& /*row*/, const Emit& emit, std::uint64_t& visited,
                  const StepProbe* probe) {
  DiagonalWalker walker(emit, visited, probe);
  return walker.From(0, 0);
}
