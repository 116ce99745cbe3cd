#include <array>
#include <vector>

#include "board/board.h"
#include "search/walks.h"

namespace {

// A depth-first walk over the cells in board-index order, "empty" before "piece", for a kind
// whose every attack joins cells of two colours: its attack graph is bipartite, and the most
// pieces that fit on the cells ahead that no piece attacks is their number less a maximum
// matching among them; less any matching, it is a bound that never falls short. The walk keeps
// a matching as cells leave (passed, taken or attacked): a cell that leaves frees its mate, and
// one augmenting path from the mate, if there is one, would make it maximum again. The walk
// looks for that path among a few cells near the mate only: the paths it misses are rare, and
// a search of the whole board at every step costs more than the branches they would cut.
class MatchingWalker {
public:
  MatchingWalker(const PieceRow& row, const Emit& emit, std::uint64_t& visited,
                 const StepProbe* probe)
      : emit_(emit), probe_(probe), visited_(visited), cells_(M * M), alive_(cells_, 1),
        attacked_(cells_, 0), mate_(cells_, None), seen_(cells_, 0), parent_(cells_, None),
        colour_(cells_), rowOf_(cells_), columnOf_(cells_), firstNeighbour_(cells_ + 1),
        firstAhead_(cells_ + 1) {
    for (int cell = 0; cell < cells_; ++cell) {
      firstNeighbour_[cell] = static_cast<int>(neighbours_.size());
      ForEachAttacked(row.attacks, cell / M, cell % M, [this](int cx, int cy) {
        neighbours_.push_back(cx * M + cy);
        return true;
      });
    }
    firstNeighbour_[cells_] = static_cast<int>(neighbours_.size());
    for (int cell = 0; cell < cells_; ++cell) {
      rowOf_[cell] = static_cast<std::uint8_t>(cell / M);
      columnOf_[cell] = static_cast<std::uint8_t>(cell % M);
      colour_[cell] = static_cast<std::uint8_t>((cell / M + cell % M) % 2);
      ++aliveOf_[colour_[cell]];
      firstAhead_[cell] = static_cast<int>(ahead_.size());
      for (int i = firstNeighbour_[cell]; i < firstNeighbour_[cell + 1]; ++i) {
        if (neighbours_[i] > cell) {
          ahead_.push_back(neighbours_[i]);
        }
      }
    }
    firstAhead_[cells_] = static_cast<int>(ahead_.size());
    for (int cell = 0; cell < cells_; ++cell) {
      if (mate_[cell] == None && Augment(cell, Reach::Everywhere)) {
        ++matched_;
      }
    }
    log_.clear();
  }

  // Walks on from cell with placed pieces on the board. A cell whose empty branch is cut
  // takes its piece in this call, not in a new one, and so do the cells after it for as long
  // as that holds (a run of forced pieces); the call undoes them all when it returns.
  bool From(int cell, int placed) {
    const Mark mark = Save();
    const std::size_t runStart = run_.size();
    bool goOn = true;
    for (;;) {
      ++visited_;
      if (placed == N) {
        goOn = emit_();
        break;
      }
      const int bound = Bound();
      if (Cuts(cell, placed, bound)) {
        break;
      }
      while (cell < cells_ && alive_[cell] == 0) {
        ++cell; // attacked by a placed piece
      }
      if (cell == cells_) {
        break;
      }
      // Left empty, a cell without a mate takes one from the count and changes no mate, so
      // its empty branch is cut here when that is too few.
      if (mate_[cell] == None && Cuts(cell + 1, placed, bound - 1)) {
        Take(cell);
        run_.push_back(cell);
        ++cell;
        ++placed;
        continue;
      }
      const Mark before = Save();
      Leave(cell);
      goOn = From(cell + 1, placed);
      Restore(before);
      if (goOn) {
        Take(cell);
        goOn = From(cell + 1, placed + 1);
        Restore(before);
        Untake(cell);
      }
      break;
    }
    Restore(mark);
    while (run_.size() > runStart) {
      Untake(run_.back());
      run_.pop_back();
    }
    return goOn;
  }

private:
  static constexpr int None = -1;
  // Searches through 8 cells kept the count as sharp as whole-board ones on horses up to
  // 64 x 64 at a sixth of their cost; through 4, they lost sharpness and stalled.
  static constexpr std::size_t NearbyCells = 8;

  struct Mark {
    std::size_t log;
    std::size_t left;
    std::array<int, 2> alive;
    int matched;
  };

  Mark Save() const { return {log_.size(), left_.size(), aliveOf_, matched_}; }

  // What still fits on the cells ahead: their number less the matching.
  int Bound() const { return aliveOf_[0] + aliveOf_[1] - matched_; }

  // Whether bound, a count of what still fits from cell on, is too few to bring placed up to
  // N; the probe sees every count that may cut.
  bool Cuts(int cell, int placed, int bound) const {
    if (probe_ != nullptr) {
      (*probe_)({cell, placed, bound});
    }
    return placed + bound < N;
  }

  void Restore(const Mark& mark) {
    while (log_.size() > mark.log) {
      mate_[log_.back().cell] = log_.back().mate;
      log_.pop_back();
    }
    while (left_.size() > mark.left) {
      alive_[left_.back()] = 1;
      left_.pop_back();
    }
    aliveOf_ = mark.alive;
    matched_ = mark.matched;
  }

  void SetMate(int cell, int mate) {
    log_.push_back({cell, mate_[cell]});
    mate_[cell] = mate;
  }

  // Takes a cell out of the graph; a mate it leaves gets one nearby search for a new one. A
  // path from that mate can only end on a free cell of the colour the cell had: each matched
  // pair holds one cell of each colour, so without such cells the search is skipped.
  void Leave(int cell) {
    alive_[cell] = 0;
    left_.push_back(cell);
    const int colour = colour_[cell];
    --aliveOf_[colour];
    const int partner = mate_[cell];
    if (partner != None) {
      // The mate a cell out of the graph keeps is never read, and is right again when it
      // comes back.
      SetMate(partner, None);
      --matched_;
      if (aliveOf_[colour] > matched_ && Augment(partner, Reach::Nearby)) {
        ++matched_;
      }
    }
  }

  // Puts a piece on cell: it and the cells after it that it attacks leave the graph.
  void Take(int cell) {
    Leave(cell);
    const int* const end = ahead_.data() + firstAhead_[cell + 1];
    for (const int* other = ahead_.data() + firstAhead_[cell]; other != end; ++other) {
      if (attacked_[*other]++ == 0) {
        Leave(*other);
      }
    }
    ChessBoard[rowOf_[cell]][columnOf_[cell]] = 1;
  }

  // Takes the piece off cell again, after Restore has brought the graph back.
  void Untake(int cell) {
    ChessBoard[rowOf_[cell]][columnOf_[cell]] = 0;
    const int* const end = ahead_.data() + firstAhead_[cell + 1];
    for (const int* other = ahead_.data() + firstAhead_[cell]; other != end; ++other) {
      --attacked_[*other];
    }
  }

  enum class Reach : std::uint8_t { Nearby, Everywhere };

  // Flips the path that the search found from start to the unmatched cell free, reached from
  // the cell from: each cell on it takes the one after it.
  void Flip(int start, int from, int free) {
    while (free != None) {
      const int next = from == start ? None : mate_[from];
      SetMate(from, free);
      SetMate(free, from);
      free = next;
      from = next == None ? None : parent_[next];
    }
  }

  // Looks for an augmenting path from the unmatched cell start, breadth first through the
  // cells of its side that reach allows, and flips it.
  bool Augment(int start, Reach reach) {
    const std::size_t limit =
        reach == Reach::Nearby ? NearbyCells : static_cast<std::size_t>(cells_);
    ++stamp_;
    queue_.clear();
    queue_.push_back(start);
    seen_[start] = stamp_;
    for (std::size_t head = 0; head < queue_.size() && head < limit; ++head) {
      const int from = queue_[head];
      for (int i = firstNeighbour_[from]; i < firstNeighbour_[from + 1]; ++i) {
        const int neighbour = neighbours_[i];
        if (alive_[neighbour] == 0 || seen_[neighbour] == stamp_) {
          continue;
        }
        seen_[neighbour] = stamp_;
        parent_[neighbour] = from;
        const int mate = mate_[neighbour];
        if (mate == None) {
          Flip(start, from, neighbour);
          return true;
        }
        seen_[mate] = stamp_;
        queue_.push_back(mate);
      }
    }
    return false;
  }

  struct Change {
    int cell;
    int mate;
  };

  const Emit& emit_;
  const StepProbe* probe_;
  std::uint64_t& visited_;
  const int cells_;
  std::vector<char> alive_;            // cell ahead, not passed, taken or attacked
  std::vector<int> attacked_;          // placed pieces attacking each cell
  std::vector<int> mate_;              // the matching
  std::vector<int> seen_;              // search stamps
  std::vector<int> parent_;            // search tree, for flipping a path
  std::vector<std::uint8_t> colour_;   // (x + y) % 2; every attack joins the two
  std::vector<std::uint8_t> rowOf_;    // x
  std::vector<std::uint8_t> columnOf_; // y
  std::vector<int> firstNeighbour_;
  std::vector<int> neighbours_; // the attack graph, as lists
  std::vector<int> firstAhead_;
  std::vector<int> ahead_; // the neighbours of each cell that come after it
  std::vector<int> queue_;
  std::vector<Change> log_;      // mates as they were, to restore on the way back
  std::vector<int> left_;        // cells taken out, to bring back
  std::vector<int> run_;         // forced pieces, to take off again
  std::array<int, 2> aliveOf_{}; // cells ahead, per colour
  int matched_ = 0;
  int stamp_ = 0;
};

} // namespace

bool MatchingWalk(const PieceRow& row, const Emit& emit, std::uint64_t& visited,
                  const StepProbe* probe) {
  MatchingWalker walker(row, emit, visited, probe);
  return walker.From(0, 0);
}
