#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>

#include "board/board.h"
#include "search/bounds.h"
#include "search/range_ends.h"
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
  DiagonalWalker(const WalkFrame& frame, const StepProbe* probe)
      : visit_(frame.visit), limits_(frame.limits), visited_(frame.visited), probe_(probe),
        ends_(frame.ends), side_(frame.puzzle.side), target_(frame.puzzle.target),
        cells_(side_ * side_), board_(EmptyBoard(side_)) {
    for (int x = 0; x < side_; ++x) {
      rows_[x] = board_[x].data();
    }
    for (int colour = 0; colour < 2; ++colour) {
      bound_[colour] = DiagonalMatching(side_, 0, held_, colour, risingOf_[colour]);
    }
  }

  bool From(int cell, int placed) {
    ++visited_;
    if (StopAsked(limits_, visited_)) {
      return false;
    }
    if (placed == target_) {
      return ends_.BeforeFrom() || visit_(board_);
    }
    const int bound = bound_[0] + bound_[1];
    Probe(cell, placed, bound);
    if (placed + bound < target_) {
      return true;
    }
    if (placed + bound == target_) {
      for (int colour = 0; colour < 2; ++colour) {
        course_[colour] = &CourseAt(colour);
        Plan(colour, cell, nullptr);
      }
      depth_ = 2;
      return Tight(cell, placed);
    }
    const int reached = cell;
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
    const RangeEnds::Next passed = ends_.Pass(reached, cell, nullptr, 0);
    if (passed != RangeEnds::Next::Go) {
      return passed == RangeEnds::Next::Skip;
    }
    const int colour = (x + y) & 1;
    const int falling = FallingIndex(x, y);
    const int before = bound_[colour];
    const bool matched = risingOf_[colour][falling] == RisingOf(x, y);
    const bool goOn = ends_.Try(cell, cell + 1, nullptr, 0, [&] {
      if (!matched) {
        return From(cell + 1, placed);
      }
      const Matching saved = risingOf_[colour];
      Rematch(colour, cell + 1);
      const bool goOnEmpty = From(cell + 1, placed);
      risingOf_[colour] = saved;
      bound_[colour] = before;
      return goOnEmpty;
    });
    if (!goOn) {
      return false;
    }
    return ends_.Try(cell, cell + 1, &cell, 1, [&] {
      Toggle(x, y);
      rows_[x][y] = 1;
      bool goOnWith = true;
      if (matched) {
        risingOf_[colour][falling] = Unmatched;
        bound_[colour] = before - 1;
        goOnWith = From(cell + 1, placed + 1);
        risingOf_[colour][falling] = static_cast<std::uint8_t>(RisingOf(x, y));
      } else {
        const Matching saved = risingOf_[colour];
        Rematch(colour, cell + 1);
        goOnWith = From(cell + 1, placed + 1);
        risingOf_[colour] = saved;
      }
      bound_[colour] = before;
      rows_[x][y] = 0;
      Toggle(x, y);
      return goOnWith;
    });
  }

private:
  // Without slack: what a colour does from a cell on. Up to choice, the cells forced[next] to
  // forced[count - 1] take a piece and no other; choice leaves both.
  struct Forced {
    std::uint16_t cell;
    std::uint8_t x;
    std::uint8_t y;
  };
  struct Course {
    int from;
    int choice;
    bool tried;   // short searches were tried for choice
    bool quick;   // and found it
    int quickRun; // courses in a row, this one last, whose choice they found
    int next;
    int count;
    std::array<Forced, MaskBits> forced;
  };

  // Both colours have their course from cell on, and placed + bound_[0] + bound_[1] is the
  // target.
  bool Tight(int cell, int placed) {
    ++visited_;
    // Where every board left is tight, the walk steps here alone: the allowance holds here too.
    if (StopAsked(limits_, visited_)) {
      return false;
    }
    Probe(cell, placed, bound_[0] + bound_[1]);
    const int choice = std::min(course_[0]->choice, course_[1]->choice);
    int firstForced[2];
    int added = 0;
    for (int colour = 0; colour < 2; ++colour) {
      Course& course = *course_[colour];
      firstForced[colour] = course.next;
      for (; course.next < course.count && course.forced[course.next].cell < choice;
           ++course.next) {
        const Forced forced = course.forced[course.next];
        rows_[forced.x][forced.y] = 1;
        Toggle(forced.x, forced.y);
      }
      bound_[colour] -= course.next - firstForced[colour];
      added += course.next - firstForced[colour];
    }
    const RangeEnds::Next passed =
        ends_.Tracking() ? PassForced(cell, choice, firstForced) : RangeEnds::Next::Go;
    const bool goOn = passed != RangeEnds::Next::Go ? passed == RangeEnds::Next::Skip
                      : choice == cells_            ? ends_.BeforeFrom() || visit_(board_)
                                                    : Choose(choice, placed + added);
    for (int colour = 0; colour < 2; ++colour) {
      Course& course = *course_[colour];
      for (int index = firstForced[colour]; index < course.next; ++index) {
        const Forced forced = course.forced[index];
        rows_[forced.x][forced.y] = 0;
        Toggle(forced.x, forced.y);
      }
      bound_[colour] += course.next - firstForced[colour];
      course.next = firstForced[colour];
    }
    return goOn;
  }

  // The forced cells Tight placed from cell up to choice, both colours', against the ends.
  RangeEnds::Next PassForced(int cell, int choice, const int* firstForced) {
    // NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result)
    std::array<int, 2 * MaskBits> pieces{};
    int count = 0;
    for (int colour = 0; colour < 2; ++colour) {
      const Course& course = *course_[colour];
      for (int index = firstForced[colour]; index < course.next; ++index) {
        pieces[count++] = course.forced[index].cell;
      }
    }
    std::sort(pieces.begin(), pieces.begin() + count);
    return ends_.Pass(cell, choice, pieces.data(), count);
  }

  // Both choices on cell, a choice of its colour's course.
  bool Choose(int cell, int placed) {
    const int x = cell / side_;
    const int y = cell % side_;
    const int colour = (x + y) & 1;
    const int falling = FallingIndex(x, y);
    const bool matched = risingOf_[colour][falling] == RisingOf(x, y);
    Course* const before = course_[colour];
    course_[colour] = &CourseAt(depth_++);
    const Matching saved = risingOf_[colour];
    const int bound = bound_[colour];
    bool goOn = ends_.Try(cell, cell + 1, nullptr, 0, [&] {
      if (matched) {
        Rematch(colour, cell + 1);
      }
      Plan(colour, cell + 1, before);
      const bool goOnEmpty = Tight(cell + 1, placed);
      risingOf_[colour] = saved;
      bound_[colour] = bound;
      return goOnEmpty;
    });
    if (goOn) {
      goOn = ends_.Try(cell, cell + 1, &cell, 1, [&] {
        rows_[x][y] = 1;
        Toggle(x, y);
        if (matched) {
          risingOf_[colour][falling] = Unmatched;
          bound_[colour] = bound - 1;
        } else {
          Rematch(colour, cell + 1);
        }
        Plan(colour, cell + 1, before);
        const bool goOnWith = Tight(cell + 1, placed + 1);
        rows_[x][y] = 0;
        Toggle(x, y);
        risingOf_[colour] = saved;
        bound_[colour] = bound;
        return goOnWith;
      });
    }
    --depth_;
    course_[colour] = before;
    return goOn;
  }

  // The course kept at a depth of choices, the first two being the colours' at the start.
  Course& CourseAt(int depth) {
    while (courses_.size() <= static_cast<std::size_t>(depth)) {
      courses_.emplace_back();
    }
    return courses_[static_cast<std::size_t>(depth)];
  }

  // The colour's course from cell from on, from its maximum matching, after the course before
  // (none at the start). Short searches come first where the last ones found the choice, or
  // where it was the first free cell and they were not tried; thorough ones where many in a
  // row found it.
  void Plan(int colour, int from, const Course* before) {
    constexpr int Run = 16;
    Course& course = *course_[colour];
    course.from = from;
    course.tried = before == nullptr || before->quick ||
                   (!before->tried && before->count == 0 && before->choice - before->from <= side_);
    const bool thorough = before != nullptr && before->quick && before->quickRun >= Run;
    course.choice =
        course.tried ? NearDiagonalChoice(side_, from, held_, colour, risingOf_[colour], thorough)
                     : -1;
    course.quick = course.choice >= 0;
    course.quickRun = course.quick ? (before == nullptr ? 1 : before->quickRun + 1) : 0;
    if (!course.quick) {
      course.choice = FirstDiagonalChoice(side_, from, held_, colour, risingOf_[colour]);
    }
    Collect(course, colour);
  }

  // The matched cells of the colour's course, from its first cell on and before its choice, in
  // order.
  void Collect(Course& course, int colour) {
    const int from = course.from;
    course.next = 0;
    course.count = 0;
    if (course.choice - from <= 2 * side_) {
      // Near: the free matched cells on the way, in order.
      for (int cell = from, x = from / side_, y = from % side_; cell < course.choice; ++cell) {
        if (((x + y) & 1) == colour && Free(x, y) &&
            risingOf_[colour][FallingIndex(x, y)] == RisingOf(x, y)) {
          course.forced[course.count++] =
              Forced{static_cast<std::uint16_t>(cell), static_cast<std::uint8_t>(x),
                     static_cast<std::uint8_t>(y)};
        }
        if (++y == side_) {
          y = 0;
          ++x;
        }
      }
      return;
    }
    std::array<std::uint64_t, MaskBits> rows{};
    const int lastRow = std::min(course.choice, cells_ - 1) / side_;
    for (int falling = 0; falling < side_; ++falling) {
      const int rising = risingOf_[colour][falling];
      if (rising == Unmatched || (held_.falling[colour] >> falling & 1U) != 0) {
        continue;
      }
      const Square square = DiagonalSquare(side_, colour, {falling, rising});
      if (square.x <= lastRow) {
        rows[square.x] |= std::uint64_t{1} << square.y;
      }
    }
    for (int x = from / side_; x <= lastRow; ++x) {
      for (std::uint64_t left = rows[x]; left != 0; left &= left - 1) {
        const int y = __builtin_ctzll(left);
        if (x * side_ + y >= course.choice) {
          break;
        }
        course.forced[course.count++] =
            Forced{static_cast<std::uint16_t>(x * side_ + y), static_cast<std::uint8_t>(x),
                   static_cast<std::uint8_t>(y)};
      }
    }
  }

  void Probe(int cell, int placed, int bound) const {
    if (probe_ != nullptr) {
      (*probe_)(WalkStep{cell, placed, bound, &board_});
    }
  }

  int FallingIndex(int x, int y) const { return FallingOf(side_, x, y); }

  bool Free(int x, int y) const {
    const int colour = (x + y) & 1;
    return (held_.falling[colour] >> FallingIndex(x, y) & 1U) == 0 &&
           (held_.rising[colour] >> RisingOf(x, y) & 1U) == 0;
  }

  // Holds the diagonals of a piece placed on (x, y), or frees them when it is taken back.
  void Toggle(int x, int y) { ToggleDiagonals(held_, side_, x, y); }

  void Rematch(int colour, int from) {
    bound_[colour] = DiagonalMatching(side_, from, held_, colour, risingOf_[colour]);
  }

  const BoardVisitor& visit_;
  const SearchLimits& limits_;
  std::uint64_t& visited_;
  const StepProbe* probe_;
  RangeEnds& ends_;
  const int side_;
  const int target_;
  const int cells_;
  Board board_;
  DiagonalsHeld held_{};
  std::array<Matching, 2> risingOf_{};         // each colour's matching
  int bound_[2] = {0, 0};                      // and its size
  std::array<std::int32_t*, MaskBits> rows_{}; // board_'s rows
  std::deque<Course> courses_;                 // by depth of choices
  std::array<Course*, 2> course_{};            // each colour's course, without slack
  int depth_ = 0;
};

} // namespace

bool DiagonalWalk(const WalkFrame& frame, const StepProbe* probe) {
  DiagonalWalker walker(frame, probe);
  return walker.From(0, 0);
}
