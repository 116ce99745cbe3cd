#include <array>
#include <vector>

#include "board/board.h"
#include "rules/attack_graph.h"
#include "search/range_ends.h"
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
//
// The walk recurses once a branch, up to a cell deep (4,096 calls on 64 x 64); the helpers
// marked noinline keep each of those frames small, under the sanitizers above all.
class MatchingWalker {
public:
  MatchingWalker(const WalkFrame& frame, const StepProbe* probe)
      : visit_(frame.visit), limits_(frame.limits), probe_(probe), visited_(frame.visited),
        ends_(frame.ends), side_(frame.puzzle.side), target_(frame.puzzle.target),
        board_(EmptyBoard(side_)), cells_(side_ * side_), alive_(cells_, 1), attacked_(cells_, 0),
        mate_(cells_, None), seen_(cells_, 0), parent_(cells_, None), colour_(cells_),
        rowOf_(cells_), columnOf_(cells_), graph_(frame.puzzle.kind->attacks, side_),
        firstAhead_(cells_ + 1), rowMask_(side_, 0), shown_(side_, 0), lastBoard_(side_, 0),
        table_(FirstTableSize, Empty) {
    for (int cell = 0; cell < cells_; ++cell) {
      rowOf_[cell] = static_cast<std::uint8_t>(cell / side_);
      columnOf_[cell] = static_cast<std::uint8_t>(cell % side_);
      colour_[cell] = static_cast<std::uint8_t>((cell / side_ + cell % side_) % 2);
      ++aliveOf_[colour_[cell]];
      firstAhead_[cell] = static_cast<int>(ahead_.size());
      for (const int* next = graph_.begin(cell); next != graph_.end(cell); ++next) {
        if (*next > cell) {
          ahead_.push_back(*next);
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

  // The whole walk.
  bool Walk() { return From(0, 0); }

private:
  // Writes the board only where it differs from what it should show: the walk's pieces, and
  // from row on, when ahead is given, the rows of ahead. The walk places its pieces in masks
  // alone, and the boards handed over one after the other differ in few rows.
  [[gnu::noinline]] void Show(int row, const std::uint64_t* ahead) {
    for (int x = 0; x < side_; ++x) {
      const std::uint64_t cells = ahead != nullptr && x >= row ? ahead[x - row] : rowMask_[x];
      std::uint64_t change = shown_[x] ^ cells;
      if (change == 0) {
        continue;
      }
      std::vector<std::int32_t>& line = board_[x];
      for (; change != 0; change &= change - 1) {
        const int y = __builtin_ctzll(change);
        line[y] = static_cast<std::int32_t>(cells >> y & 1U);
      }
      shown_[x] = cells;
    }
  }

  // Walks on from cell with placed pieces on the board, and undoes what it did on the way.
  bool From(int cell, int placed) {
    const Mark mark = Save();
    const std::size_t runStart = run_.size();
    const std::size_t openStart = open_.size();
    const bool goOn = Steps(cell, placed);
    while (open_.size() > openStart) {
      if (goOn) {
        Remember(open_.back());
      }
      open_.pop_back();
    }
    Restore(mark);
    while (run_.size() > runStart) {
      Untake(run_.back());
      run_.pop_back();
    }
    return goOn;
  }

  // A cell whose empty branch is cut takes its piece in this call, not in a new one, and so do
  // the cells after it for as long as that holds (a run of forced pieces); then the walk
  // branches, or ends.
  // NOLINTNEXTLINE(readability-function-cognitive-complexity)
  bool Steps(int cell, int placed) {
    for (;;) {
      ++visited_;
      if (StopAsked(limits_, visited_)) {
        return false;
      }
      if (placed == target_) {
        if (ends_.BeforeFrom()) {
          return true;
        }
        Show(side_, nullptr);
        return HandOver();
      }
      const int bound = Bound();
      if (Cuts(cell, placed, bound)) {
        return true;
      }
      const int reached = cell;
      while (cell < cells_ && alive_[cell] == 0) {
        ++cell; // attacked by a placed piece
      }
      if (cell == cells_) {
        return true;
      }
      const RangeEnds::Next passed = ends_.Pass(reached, cell, nullptr, 0);
      if (passed != RangeEnds::Next::Go) {
        return passed == RangeEnds::Next::Skip;
      }
      // The walk reached the row's first cell with nothing passed in the row since. What it
      // knows of a row holds for all of its boards, so not where the range cuts into them.
      if (reached <= cell - columnOf_[cell] && rowOf_[cell] >= FirstRowKnown && !ends_.Tracking()) {
        const Known known = Recall(rowOf_[cell], target_ - placed);
        // Known to hold no board: fewer pieces than still to place fit from here.
        if (known == Known::None && Cuts(cell, placed, target_ - placed - 1)) {
          return true;
        }
        if (known == Known::One) {
          return Replay(rowOf_[cell]);
        }
      }
      // Left empty, a cell without a mate takes one from the count and changes no mate, so
      // its empty branch is cut here when that is too few.
      if (mate_[cell] == None && Cuts(cell + 1, placed, bound - 1)) {
        if (ends_.Tracking()) {
          // The empty choice, cut, comes before the piece.
          if (!ends_.Try(cell, cell + 1, nullptr, 0, [] { return true; })) {
            return false;
          }
          const RangeEnds::Next forced = ends_.Pass(cell, cell + 1, &cell, 1);
          if (forced != RangeEnds::Next::Go) {
            return forced == RangeEnds::Next::Skip;
          }
        }
        Take(cell);
        run_.push_back(cell);
        ++cell;
        ++placed;
        continue;
      }
      return Branch(cell, placed);
    }
  }

  // Walks on with cell left empty, then with a piece on it.
  bool Branch(int cell, int placed) {
    const Mark before = Save();
    bool goOn = ends_.Try(cell, cell + 1, nullptr, 0, [&] {
      Leave(cell);
      const bool goOnEmpty = From(cell + 1, placed);
      Restore(before);
      return goOnEmpty;
    });
    if (goOn) {
      goOn = ends_.Try(cell, cell + 1, &cell, 1, [&] {
        Take(cell);
        const bool goOnWith = From(cell + 1, placed + 1);
        Restore(before);
        Untake(cell);
        return goOnWith;
      });
    }
    return goOn;
  }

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
  // the target; the probe sees every count that may cut.
  [[gnu::noinline]] bool Cuts(int cell, int placed, int bound) {
    if (probe_ != nullptr) {
      Show(side_, nullptr);
      (*probe_)({cell, placed, bound, &board_});
    }
    return placed + bound < target_;
  }

  [[gnu::noinline]] void Restore(const Mark& mark) {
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
  [[gnu::noinline]] void Take(int cell) {
    Leave(cell);
    const int* const end = ahead_.data() + firstAhead_[cell + 1];
    for (const int* other = ahead_.data() + firstAhead_[cell]; other != end; ++other) {
      if (attacked_[*other]++ == 0) {
        Leave(*other);
      }
    }
    rowMask_[rowOf_[cell]] |= std::uint64_t{1} << columnOf_[cell];
  }

  // Takes the piece off cell again, after Restore has brought the graph back.
  void Untake(int cell) {
    rowMask_[rowOf_[cell]] &= ~(std::uint64_t{1} << columnOf_[cell]);
    const int* const end = ahead_.data() + firstAhead_[cell + 1];
    for (const int* other = ahead_.data() + firstAhead_[cell]; other != end; ++other) {
      --attacked_[*other];
    }
  }

  // What the walk learnt of the boards from a row's first cell on: they depend only on the
  // row, the pieces of the two rows above it (a horse reaches no further) and the pieces
  // still to place. After the walk has found all of them, none or one is remembered: none
  // cuts the branch when the same row is reached again, one is handed over at once.
  enum class Known : std::uint8_t { Unknown, None, One };

  struct Key {
    std::uint64_t twoAbove;
    std::uint64_t above;
    int row;
    int need;
  };

  struct Open {
    Key key;
    std::uint64_t emittedBefore;
  };

  struct Entry {
    Key key;
    int rows; // offset in rows_ of the one board's rows, or None when there is no board
  };

  // The table starts small and doubles up to a bound: on this machine every page a run
  // touches costs time, and a large table would cost small boards more than their walk.
  static constexpr std::size_t FirstTableSize = 64;
  static constexpr std::size_t LargestTableSize = std::size_t{1} << 14;
  static constexpr std::size_t MaxRowsKept = std::size_t{1} << 16;
  static constexpr Entry Empty{{0, 0, -1, 0}, None};
  // The key of a row before this one holds every piece placed: the walk reaches it once.
  static constexpr int FirstRowKnown = 3;

  Key KeyOf(int row, int need) const {
    return {row >= 2 ? rowMask_[row - 2] : 0, row >= 1 ? rowMask_[row - 1] : 0, row, need};
  }

  static bool Same(const Key& one, const Key& other) {
    return one.row == other.row && one.need == other.need && one.above == other.above &&
           one.twoAbove == other.twoAbove;
  }

  // Odd multipliers that spread each word of a key over the bits a slot is taken from.
  static constexpr std::array<std::uint64_t, 3> Spread{0x9E3779B97F4A7C15U, 0xBF58476D1CE4E5B9U,
                                                       0x94D049BB133111EBU};
  static constexpr int HalfBits = 32;

  std::size_t SlotOf(const Key& key) const {
    const std::uint64_t rowAndNeed =
        static_cast<std::uint64_t>(key.row) << HalfBits | static_cast<std::uint32_t>(key.need);
    std::uint64_t hash =
        (key.twoAbove * Spread[0]) ^ (key.above * Spread[1]) ^ (rowAndNeed * Spread[2]);
    hash ^= hash >> HalfBits;
    return static_cast<std::size_t>(hash) & (table_.size() - 1);
  }

  void Insert(const Entry& entry) {
    std::size_t slot = SlotOf(entry.key);
    while (table_[slot].key.row >= 0) {
      slot = (slot + 1) & (table_.size() - 1);
    }
    table_[slot] = entry;
  }

  // Whether the table, half empty at most, has room for one more entry; doubles it when it may.
  bool MakeRoom() {
    if ((stored_ + 1) * 2 <= table_.size()) {
      return true;
    }
    if (table_.size() >= LargestTableSize) {
      return false;
    }
    std::vector<Entry> old(table_.size() * 2, Empty);
    old.swap(table_);
    for (const Entry& entry : old) {
      if (entry.key.row >= 0) {
        Insert(entry);
      }
    }
    return true;
  }

  // Looks the row up; when it is not known, the walk from here is watched until it returns.
  [[gnu::noinline]] Known Recall(int row, int need) {
    const Key key = KeyOf(row, need);
    for (std::size_t slot = SlotOf(key);; slot = (slot + 1) & (table_.size() - 1)) {
      const Entry& entry = table_[slot];
      if (entry.key.row < 0) {
        break;
      }
      if (Same(entry.key, key)) {
        found_ = entry.rows;
        return entry.rows == None ? Known::None : Known::One;
      }
    }
    open_.push_back({key, emitted_});
    return Known::Unknown;
  }

  // Keeps what the walk found from an open row when that was no board or one, while room lasts.
  [[gnu::noinline]] void Remember(const Open& open) {
    const std::uint64_t boards = emitted_ - open.emittedBefore;
    const auto rowsAhead = static_cast<std::size_t>(side_ - open.key.row);
    if (boards > 1 || (boards == 1 && rows_.size() + rowsAhead > MaxRowsKept) || !MakeRoom()) {
      return;
    }
    int rows = None;
    if (boards == 1) {
      // The one board is the last one handed over.
      rows = static_cast<int>(rows_.size());
      rows_.insert(rows_.end(), lastBoard_.begin() + open.key.row, lastBoard_.end());
    }
    Insert({open.key, rows});
    ++stored_;
  }

  // Hands over the one board known from row on: its pieces join those above for the visitor.
  [[gnu::noinline]] bool Replay(int row) {
    Show(row, rows_.data() + found_);
    return HandOver();
  }

  // Hands the board over, keeping its rows.
  [[gnu::noinline]] bool HandOver() {
    ++emitted_;
    lastBoard_ = shown_;
    return visit_(board_);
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
  [[gnu::noinline]] bool Augment(int start, Reach reach) {
    const std::size_t limit =
        reach == Reach::Nearby ? NearbyCells : static_cast<std::size_t>(cells_);
    ++stamp_;
    queue_.clear();
    queue_.push_back(start);
    seen_[start] = stamp_;
    for (std::size_t head = 0; head < queue_.size() && head < limit; ++head) {
      const int from = queue_[head];
      for (const int* next = graph_.begin(from); next != graph_.end(from); ++next) {
        const int neighbour = *next;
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

  const BoardVisitor& visit_;
  const SearchLimits& limits_;
  const StepProbe* probe_;
  std::uint64_t& visited_;
  RangeEnds& ends_;
  const int side_;
  const int target_;
  Board board_;
  const int cells_;
  std::vector<char> alive_;            // cell ahead, not passed, taken or attacked
  std::vector<int> attacked_;          // placed pieces attacking each cell
  std::vector<int> mate_;              // the matching
  std::vector<int> seen_;              // search stamps
  std::vector<int> parent_;            // search tree, for flipping a path
  std::vector<std::uint8_t> colour_;   // (x + y) % 2; every attack joins the two
  std::vector<std::uint8_t> rowOf_;    // x
  std::vector<std::uint8_t> columnOf_; // y
  const AttackGraph graph_;
  std::vector<int> firstAhead_;
  std::vector<int> ahead_; // the neighbours of each cell that come after it
  std::vector<int> queue_;
  std::vector<Change> log_;              // mates as they were, to restore on the way back
  std::vector<int> left_;                // cells taken out, to bring back
  std::vector<int> run_;                 // forced pieces, to take off again
  std::vector<std::uint64_t> rowMask_;   // pieces placed, a mask a row
  std::vector<std::uint64_t> shown_;     // what board_ holds, a mask a row
  std::vector<std::uint64_t> lastBoard_; // the board last handed over, a mask a row
  std::vector<Entry> table_;             // rows known, open addressing
  std::vector<std::uint64_t> rows_;      // the boards known, from their row on
  std::vector<Open> open_;               // rows being walked
  std::uint64_t emitted_ = 0;
  std::size_t stored_ = 0;
  int found_ = 0;                // where Recall found a board
  std::array<int, 2> aliveOf_{}; // cells ahead, per colour
  int matched_ = 0;
  int stamp_ = 0;
};

} // namespace

bool MatchingWalk(const WalkFrame& frame, const StepProbe* probe) {
  MatchingWalker walker(frame, probe);
  return walker.Walk();
}
