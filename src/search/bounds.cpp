#include "search/bounds.h"

#include <algorithm>
#include <iterator>

namespace {

int HighestBit(std::uint64_t mask) { return MaskBits - 1 - __builtin_clzll(mask); }

int LowestBit(std::uint64_t mask) { return __builtin_ctzll(mask); }

std::uint64_t Bit(int index) { return std::uint64_t{1} << index; }

// The rising diagonals that the cells from from onwards (in board-index order) on the falling
// diagonal x - y = offset cross, held ones included: low to high, none when low > high.
struct RisingRun {
  int low;
  int high;
};

RisingRun RunAhead(int side, Square from, int offset) {
  const int fromRow = from.x;
  const int fromColumn = from.y;
  const int first = std::max({0, offset, fromRow - offset >= fromColumn ? fromRow : fromRow + 1});
  const int last = std::min(side - 1, side - 1 + offset);
  return {(2 * first - offset) / 2, first > last ? -1 : (2 * last - offset) / 2};
}

std::uint64_t RunMask(RisingRun run) {
  const std::uint64_t upToHigh =
      run.high == MaskBits - 1 ? ~std::uint64_t{0} : Bit(run.high + 1) - 1;
  return upToHigh & (~std::uint64_t{0} << run.low);
}

// One colour's free cells ahead as a graph of falling to rising diagonals, and a matching.
struct ColourGraph {
  std::uint64_t ahead[MaskBits];    // by falling: the risings of its free cells ahead
  int lowOf[MaskBits];              // by falling: the run of risings its cells ahead cross,
  int highOf[MaskBits];             // held ones included
  std::uint8_t fallingOf[MaskBits]; // by matched rising: its falling
  std::uint64_t fallings;           // fallings with a free cell ahead
  std::uint64_t risings;            // and risings
  std::uint64_t matchedFalling;
  std::uint64_t matchedRising;
};

void BuildGraph(int side, int from, const DiagonalsHeld& held, int colour, const Matching& risingOf,
                ColourGraph& graph) {
  const std::uint64_t freeRising = ~held.rising[colour];
  const Square start{from / side, from % side};
  graph.fallings = 0;
  graph.risings = 0;
  graph.matchedFalling = 0;
  graph.matchedRising = 0;
  const int lowest = 1 - side;
  for (int offset = (lowest & 1) == colour ? lowest : lowest + 1; offset < side; offset += 2) {
    const int falling = (offset + side - 1) / 2;
    if ((held.falling[colour] >> falling & 1U) != 0) {
      continue;
    }
    const RisingRun run = RunAhead(side, start, offset);
    if (run.low > run.high) {
      continue;
    }
    const int low = run.low;
    const int high = run.high;
    graph.ahead[falling] = RunMask(run) & freeRising;
    if (graph.ahead[falling] == 0) {
      continue;
    }
    graph.fallings |= Bit(falling);
    graph.risings |= graph.ahead[falling];
    graph.lowOf[falling] = low;
    graph.highOf[falling] = high;
    if (risingOf[falling] != Unmatched) {
      graph.matchedFalling |= Bit(falling);
      graph.matchedRising |= Bit(risingOf[falling]);
      graph.fallingOf[risingOf[falling]] = static_cast<std::uint8_t>(falling);
    }
  }
}

// By rising: the fallings of its free cells ahead.
void Through(int side, const ColourGraph& graph, std::uint64_t* through) {
  std::uint64_t startsAt[MaskBits] = {}; // fallings whose run starts at a rising
  std::uint64_t endsAt[MaskBits] = {};   // and those whose run ends there
  for (std::uint64_t left = graph.fallings; left != 0; left &= left - 1) {
    const int falling = LowestBit(left);
    startsAt[graph.lowOf[falling]] |= Bit(falling);
    endsAt[graph.highOf[falling]] |= Bit(falling);
  }
  std::uint64_t running = 0;
  for (int rising = 0; rising < side; ++rising) {
    running |= startsAt[rising];
    through[rising] = running;
    running &= ~endsAt[rising];
  }
}

// The vertices of one side reached from its unmatched ones by paths of an unmatched edge
// (next: a vertex's neighbours on the other side), a matched one (mate: a matched vertex's on
// this side), and so on.
std::uint64_t ReachedFromUnmatched(std::uint64_t unmatched, const std::uint64_t* next,
                                   std::uint64_t matchedOther, const std::uint8_t* mate) {
  std::uint64_t reached = unmatched;
  std::uint64_t otherReached = 0;
  for (std::uint64_t frontier = unmatched; frontier != 0;) {
    std::uint64_t other = 0;
    for (; frontier != 0; frontier &= frontier - 1) {
      other |= next[LowestBit(frontier)];
    }
    // In a maximum matching, every vertex reached on the other side is matched.
    other &= matchedOther & ~otherReached;
    otherReached |= other;
    for (; other != 0; other &= other - 1) {
      frontier |= Bit(mate[LowestBit(other)]);
    }
    frontier &= ~reached;
    reached |= frontier;
  }
  return reached;
}

// The strongly connected parts of rest, matched risings none of which is reached from an
// unmatched vertex, in the graph where a rising leads to the other risings of the free cells
// ahead on its match's falling; partOf receives each one's part. Kosaraju's two passes.
void StrongParts(int side, const ColourGraph& graph, std::uint64_t rest, std::uint64_t* partOf) {
  std::uint64_t startsAt[MaskBits] = {}; // rest risings whose match's run starts at a rising
  std::uint64_t endsAt[MaskBits] = {};
  for (std::uint64_t left = rest; left != 0; left &= left - 1) {
    const int rising = LowestBit(left);
    startsAt[graph.lowOf[graph.fallingOf[rising]]] |= Bit(rising);
    endsAt[graph.highOf[graph.fallingOf[rising]]] |= Bit(rising);
  }
  std::uint64_t into[MaskBits]; // the rest risings that lead to a rising
  std::uint64_t running = 0;
  for (int rising = 0; rising < side; ++rising) {
    running |= startsAt[rising];
    into[rising] = running & ~Bit(rising);
    running &= ~endsAt[rising];
  }
  int finished[MaskBits];
  int finishedCount = 0;
  int path[MaskBits];
  std::uint64_t unseen = rest;
  while (unseen != 0) {
    int depth = 0;
    path[depth++] = LowestBit(unseen);
    unseen &= unseen - 1;
    while (depth > 0) {
      const int rising = path[depth - 1];
      const std::uint64_t next = graph.ahead[graph.fallingOf[rising]] & unseen;
      if (next != 0) {
        path[depth++] = LowestBit(next);
        unseen &= ~Bit(path[depth - 1]);
      } else {
        finished[finishedCount++] = rising;
        --depth;
      }
    }
  }
  unseen = rest;
  for (int index = finishedCount - 1; index >= 0; --index) {
    const int root = finished[index];
    if ((unseen >> root & 1U) == 0) {
      continue;
    }
    std::uint64_t part = Bit(root);
    unseen &= ~part;
    for (std::uint64_t frontier = part; frontier != 0;) {
      const std::uint64_t next = into[LowestBit(frontier)] & unseen;
      frontier &= frontier - 1;
      unseen &= ~next;
      part |= next;
      frontier |= next;
    }
    for (std::uint64_t left = part; left != 0; left &= left - 1) {
      partOf[LowestBit(left)] = part;
    }
  }
}

// The first cell of one colour from first on, before last, whose diagonals are free; last when
// there is none.
struct CellRange {
  int first;
  int last;
};

int FirstFreeCell(int side, CellRange range, const DiagonalsHeld& held, int colour) {
  int cell = range.first;
  for (int x = cell / side, y = cell % side; cell < range.last; ++cell) {
    if (((x + y) & 1) == colour && (held.falling[colour] >> FallingOf(side, x, y) & 1U) == 0 &&
        (held.rising[colour] >> RisingOf(x, y) & 1U) == 0) {
      break;
    }
    if (++y == side) {
      y = 0;
      ++x;
    }
  }
  return cell;
}

// Searches along paths of unmatched and matched edges in turn through one colour's free cells
// from a cell on, given a maximum matching. Edges of forced cells passed since then may take
// part: they lie on no cycle.
class PathSearch {
public:
  PathSearch(int side, int from, const DiagonalsHeld& held, int colour, const Matching& risingOf)
      : side_(side), colour_(colour), start_{from / side, from % side}, held_(held),
        risingOf_(risingOf) {
    // Held fallings' matches are held risings, and Unmatched goes to a slot of its own.
    for (int falling = 0; falling < side; ++falling) {
      fallingOf_[risingOf[falling]] = static_cast<std::uint8_t>(falling);
      matchedRising_ |= risingOf[falling] == Unmatched ? 0 : Bit(risingOf[falling]);
      unmatchedFalling |= risingOf[falling] == Unmatched ? Bit(falling) : 0;
    }
    matchedRising_ &= ~held.rising[colour];
    unmatchedFalling &= ~held.falling[colour];
  }

  // The diagonals of a cell of the colour.
  Crossing CrossingAt(int cell) const {
    const int x = cell / side_;
    const int y = cell % side_;
    return {FallingOf(side_, x, y), RisingOf(x, y)};
  }

  // The free risings of a falling's cells ahead.
  std::uint64_t Ahead(int falling) const {
    const int offset = 2 * falling - (side_ - 1) + (((side_ - 1) & 1) != colour_ ? 1 : 0);
    const RisingRun run = RunAhead(side_, start_, offset);
    return run.low > run.high ? 0 : RunMask(run) & ~held_.rising[colour_];
  }

  // A rising to reach, and the most risings to step from.
  struct Goal {
    int rising;
    int steps;
  };

  // Whether the search from the risings of first reaches the goal or an unmatched rising.
  bool Reaches(std::uint64_t first, Goal goal) const {
    std::uint64_t seen = first;
    std::uint64_t frontier = first;
    for (int step = 0; step <= goal.steps && frontier != 0; ++step) {
      if ((seen >> goal.rising & 1U) != 0 || (frontier & ~matchedRising_) != 0) {
        return true;
      }
      const int next = LowestBit(frontier);
      frontier &= frontier - 1;
      const std::uint64_t reached = Ahead(fallingOf_[next]) & ~seen;
      seen |= reached;
      frontier |= reached;
    }
    return false;
  }

  // Whether the cell of a matched falling closes a cycle or leads to an unmatched rising.
  bool Cycles(Crossing crossing, int steps) const {
    return risingOf_[crossing.falling] == crossing.rising
               ? Reaches(Ahead(crossing.falling) & ~Bit(crossing.rising), {crossing.rising, steps})
               : Reaches(Bit(crossing.rising), {risingOf_[crossing.falling], steps});
  }

  // Whether every rising with a free cell ahead is matched.
  bool NoUnmatchedRisingAhead() const {
    std::uint64_t risings = 0;
    for (int falling = 0; falling < side_; ++falling) {
      risings |= (held_.falling[colour_] >> falling & 1U) == 0 ? Ahead(falling) : 0;
    }
    return (risings & ~matchedRising_) == 0;
  }

  std::uint64_t unmatchedFalling = 0; // fallings without a match, held ones left out

private:
  int side_;
  int colour_;
  Square start_;
  const DiagonalsHeld& held_;
  const Matching& risingOf_;
  std::uint8_t fallingOf_[Unmatched + 1] = {};
  std::uint64_t matchedRising_ = 0;
};

} // namespace

int DiagonalMatching(int side, int from, const DiagonalsHeld& held, int colour,
                     Matching& risingOf) {
  // On one colour, the cells ahead on a falling diagonal x - y = offset are a run at its lower end,
  // and their rising diagonals a run of consecutive ones, low to high. Runs taken from the
  // highest low end down, each given the highest free rising diagonal it meets, make a
  // maximum matching (the greedy choice for runs of consecutive points).
  const int fromRow = from / side;
  const int fromColumn = from % side;
  constexpr int None = -1;
  int firstWithLow[MaskBits];
  int nextWithLow[MaskBits];
  int highOf[MaskBits];
  std::fill(firstWithLow, firstWithLow + side, None);
  std::fill(std::begin(risingOf), std::end(risingOf), Unmatched);
  const int lowest = 1 - side; // x - y and x + y have the same parity
  for (int offset = (lowest & 1) == colour ? lowest : lowest + 1; offset < side; offset += 2) {
    const int falling = (offset + side - 1) / 2;
    if ((held.falling[colour] >> falling & 1U) != 0) {
      continue;
    }
    // The first cell ahead is in row fromRow when the diagonal meets it at fromColumn or later.
    const int first = std::max({0, offset, fromRow - offset >= fromColumn ? fromRow : fromRow + 1});
    const int last = std::min(side - 1, side - 1 + offset);
    if (first > last) {
      continue;
    }
    const int low = (2 * first - offset) / 2;
    highOf[falling] = (2 * last - offset) / 2;
    nextWithLow[falling] = firstWithLow[low];
    firstWithLow[low] = falling;
  }
  std::uint64_t freeRising = ~held.rising[colour];
  int matched = 0;
  for (int low = side - 1; low >= 0; --low) {
    for (int falling = firstWithLow[low]; falling != None; falling = nextWithLow[falling]) {
      const int high = highOf[falling];
      const std::uint64_t upToHigh =
          high == MaskBits - 1 ? ~std::uint64_t{0} : (std::uint64_t{2} << high) - 1;
      const std::uint64_t open = freeRising & upToHigh & (~std::uint64_t{0} << low);
      if (open != 0) {
        const int rising = HighestBit(open);
        freeRising &= ~(std::uint64_t{1} << rising);
        risingOf[falling] = static_cast<std::uint8_t>(rising);
        ++matched;
      }
    }
  }
  return matched;
}

int DiagonalBound(int side, int from, const DiagonalsHeld& held, int colour) {
  Matching risingOf;
  return DiagonalMatching(side, from, held, colour, risingOf);
}

int DiagonalCell(int side, int colour, Crossing crossing) {
  const Square square = DiagonalSquare(side, colour, crossing);
  return square.x * side + square.y;
}

int FirstDiagonalChoice(int side, int from, const DiagonalsHeld& held, int colour,
                        const Matching& risingOf) {
  // A free cell is an edge of the colour's graph. Both choices keep the maximum exactly when
  // some maximum matching holds the edge and some other does not: when its falling diagonal is
  // reached from an unmatched falling one by a path of unmatched and matched edges in turn,
  // when its rising one is reached so from an unmatched rising one, or when both lie on one
  // cycle of such paths (Dulmage and Mendelsohn). Forced moves leave that partition of the
  // rest as it is, so a walk needs it anew only after a choice.
  ColourGraph graph;
  BuildGraph(side, from, held, colour, risingOf, graph);
  const std::uint64_t evenFalling = ReachedFromUnmatched(
      graph.fallings & ~graph.matchedFalling, graph.ahead, graph.matchedRising, graph.fallingOf);
  const std::uint64_t unmatchedRising = graph.risings & ~graph.matchedRising;
  std::uint64_t evenRising = 0;
  if (unmatchedRising != 0) {
    std::uint64_t through[MaskBits];
    Through(side, graph, through);
    evenRising =
        ReachedFromUnmatched(unmatchedRising, through, graph.matchedFalling, risingOf.data());
  }
  // Fallings matched to a rising so reached, and the rest.
  std::uint64_t restFalling = graph.matchedFalling & ~evenFalling;
  std::uint64_t rest = 0;
  for (std::uint64_t left = restFalling; left != 0; left &= left - 1) {
    const int falling = LowestBit(left);
    if ((evenRising >> risingOf[falling] & 1U) != 0) {
      restFalling &= ~Bit(falling);
    } else {
      rest |= Bit(risingOf[falling]);
    }
  }
  std::uint64_t partOf[MaskBits];
  StrongParts(side, graph, rest, partOf);
  // On each falling diagonal, the first cell ahead that is a choice; the first of them all.
  int choice = side * side;
  for (std::uint64_t left = graph.fallings; left != 0; left &= left - 1) {
    const int falling = LowestBit(left);
    std::uint64_t open = graph.ahead[falling];
    if ((evenFalling >> falling & 1U) == 0) {
      open &= evenRising;
      if ((restFalling >> falling & 1U) != 0) {
        const std::uint64_t part = partOf[risingOf[falling]];
        if ((part & (part - 1)) != 0) {
          open |= graph.ahead[falling] & part;
        }
      }
    }
    if (open != 0) {
      choice = std::min(choice, DiagonalCell(side, colour, {falling, LowestBit(open)}));
    }
  }
  return choice;
}

// The first free cell is a choice when its falling diagonal is unmatched, or a short path of
// unmatched and matched edges in turn closes a cycle with it, ends on an unmatched rising or
// comes from an unmatched falling diagonal. Where no unmatched diagonal has a free cell ahead,
// a cycle alone makes a choice, and a search without bound settles each of the first few cells
// in turn, a forced one leaving the rest as it is.
int NearDiagonalChoice(int side, int from, const DiagonalsHeld& held, int colour,
                       const Matching& risingOf, bool thorough) {
  constexpr int Reach = 2;       // rows searched for the cell
  constexpr int Expansions = 16; // steps of a short search
  constexpr int Cells = 3;       // free cells a thorough search settles at most
  const int end = std::min(side * side, from + Reach * side);
  const int cell = FirstFreeCell(side, {from, end}, held, colour);
  if (cell == end) {
    return -1;
  }
  const PathSearch search(side, from, held, colour, risingOf);
  const Crossing crossing = search.CrossingAt(cell);
  if (risingOf[crossing.falling] == Unmatched || search.Cycles(crossing, Expansions)) {
    return cell;
  }
  std::uint64_t fromUnmatched = 0;
  for (std::uint64_t left = search.unmatchedFalling; left != 0; left &= left - 1) {
    fromUnmatched |= search.Ahead(LowestBit(left));
  }
  if (fromUnmatched != 0) {
    return search.Reaches(fromUnmatched, {risingOf[crossing.falling], Expansions}) ? cell : -1;
  }
  if (!thorough || !search.NoUnmatchedRisingAhead()) {
    return -1;
  }
  for (int tried = 0, next = cell; tried < Cells && next < end; ++tried) {
    if (search.Cycles(search.CrossingAt(next), MaskBits)) {
      return next;
    }
    next = FirstFreeCell(side, {next + 1, end}, held, colour);
  }
  return -1;
}
