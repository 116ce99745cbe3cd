#include "search/range_ends.h"
#include "search/walks.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "board/board.h"
#include "rules/attack_graph.h"

namespace {

// A depth-first walk over the cells in board-index order (top-left first, row by row).
// Trying "empty" before "piece" at each cell makes the boards come out in increasing
// board index; cells after the current one are always empty, so the attack test sees
// only the pieces placed earlier.
//
// The walk cuts a branch when the cells ahead cannot bring the count up to the target.
// Their bound, for each partition of the kind: every group holds at most its capacity,
// and at most its cells ahead that no placed piece attacks. The smaller of the
// partitions' sums holds; for a colour-blind kind, each colour on its own.
class CellWalker {
public:
  CellWalker(const WalkFrame& frame, const StepProbe* probe)
      : kind_(*frame.puzzle.kind), visit_(frame.visit), limits_(frame.limits), probe_(probe),
        ends_(frame.ends), side_(frame.puzzle.side), target_(frame.puzzle.target),
        board_(EmptyBoard(side_)), cells_(side_ * side_), graph_(kind_.attacks, side_),
        attacked_(cells_, 0) {
    const PieceRow& kind = kind_;
    const std::array<int (*)(int, int, int), 2> groups{kind.group, kind.crossGroup};
    for (const auto group : groups) {
      if (group == nullptr) {
        continue;
      }
      Partition partition;
      partition.groupOf.resize(cells_);
      partition.free.assign(cells_, 0);
      partition.colourOf.assign(cells_, 0);
      for (int cell = 0; cell < cells_; ++cell) {
        const int id = group(side_, cell / side_, cell % side_);
        partition.groupOf[cell] = id;
        partition.colourOf[id] = ColourOf(cell);
        ++partition.free[id];
      }
      partition.capacity = partition.free;
      for (int id = 0; id < cells_; ++id) {
        partition.capacity[id] = std::min(partition.capacity[id], kind.groupCapacity);
        partition.bound[partition.colourOf[id]] += partition.capacity[id];
      }
      partitions_.push_back(std::move(partition));
    }
  }

  // Tracked while the path may still meet an end of the range; a subtree off both ends never
  // meets one again, and walks untracked, as a whole walk does.
  template <bool Tracked> bool From(int cell, int placed) {
    if constexpr (Tracked) {
      if (!ends_.Tracking()) {
        return From<false>(cell, placed);
      }
    }
    ++visited_;
    if (StopAsked(limits_, visited_)) {
      return false;
    }
    if (placed == target_) {
      return (Tracked && ends_.BeforeFrom()) || visit_(board_);
    }
    const int bound = Bound();
    if (probe_ != nullptr) {
      (*probe_)(WalkStep{cell, placed, bound, &board_});
    }
    if (placed + bound < target_ || cell == cells_) {
      return true;
    }
    const int x = cell / side_;
    const int y = cell % side_;
    const bool open = attacked_[cell] == 0;
    if (open) {
      ChangeFree(cell, Lost);
    }
    const auto choose = [&](const int* piece, auto walk) {
      if constexpr (Tracked) {
        return ends_.Try(cell, cell + 1, piece, piece != nullptr ? 1 : 0, walk);
      } else {
        return walk();
      }
    };
    bool goOn = choose(nullptr, [&] { return From<Tracked>(cell + 1, placed); });
    // A cell that a placed piece attacks is known unsafe without asking the attack test.
    if (goOn && open) {
      goOn = choose(&cell, [&] {
        bool goOnWith = true;
        board_[x][y] = 1;
        if (Safe(x, y)) {
          Attack(x, y, true);
          goOnWith = From<Tracked>(cell + 1, placed + 1);
          Attack(x, y, false);
        }
        board_[x][y] = 0;
        return goOnWith;
      });
    }
    if (open) {
      ChangeFree(cell, Regained);
    }
    return goOn;
  }

  std::uint64_t visited() const { return visited_; }

private:
  struct Partition {
    std::vector<int> groupOf;   // group of each cell
    std::vector<int> colourOf;  // colour of each group
    std::vector<int> free;      // cells ahead, not attacked, in each group
    std::vector<int> capacity;  // most pieces each group can hold
    std::array<int, 2> bound{}; // per colour, the sum over groups of min(free, capacity)
  };

  int ColourOf(int cell) const { return kind_.colourBlind ? (cell / side_ + cell % side_) % 2 : 0; }

  // The kind's attack test on the walk's board: no cell of the attack set holds a piece.
  bool Safe(int x, int y) const {
    const int cell = x * side_ + y;
    return std::none_of(graph_.begin(cell), graph_.end(cell),
                        [this](int target) { return board_[target / side_][target % side_] == 1; });
  }

  int Bound() const {
    int total = 0;
    for (int colour = 0; colour < 2; ++colour) {
      int least = partitions_[0].bound[colour];
      for (const Partition& partition : partitions_) {
        least = std::min(least, partition.bound[colour]);
      }
      total += least;
    }
    return total;
  }

  // A cell ahead stops being free (it is passed, or a placed piece attacks it), or
  // becomes free again when the walk steps back.
  enum Change : int { Lost = -1, Regained = +1 };

  void ChangeFree(int cell, Change change) {
    for (Partition& partition : partitions_) {
      const int id = partition.groupOf[cell];
      int& bound = partition.bound[partition.colourOf[id]];
      bound -= std::min(partition.free[id], partition.capacity[id]);
      partition.free[id] += change;
      bound += std::min(partition.free[id], partition.capacity[id]);
    }
  }

  // Adds (placing) or takes back the attacks of a piece on (x, y) on the cells after it.
  void Attack(int x, int y, bool placing) {
    const int from = x * side_ + y;
    for (const int* next = graph_.begin(from); next != graph_.end(from); ++next) {
      const int cell = *next;
      if (cell > from) {
        if (placing && attacked_[cell]++ == 0) {
          ChangeFree(cell, Lost);
        } else if (!placing && --attacked_[cell] == 0) {
          ChangeFree(cell, Regained);
        }
      }
    }
  }

  const PieceRow& kind_;
  const BoardVisitor& visit_;
  const SearchLimits& limits_;
  const StepProbe* probe_;
  RangeEnds& ends_;
  const int side_;
  const int target_;
  Board board_;
  const int cells_;
  const AttackGraph graph_;
  std::vector<int> attacked_; // placed pieces attacking each cell ahead
  std::vector<Partition> partitions_;
  std::uint64_t visited_ = 0;
};

} // namespace

bool CellWalk(const WalkFrame& frame, const StepProbe* probe) {
  CellWalker walk(frame, probe);
  const bool finished = walk.From<true>(0, 0);
  frame.visited += walk.visited();
  return finished;
}
