#include <algorithm>
#include <array>
#include <vector>

#include "base/binomial.h"
#include "count/count.h"

namespace {

bool OnEdge(int side, int cell) {
  const int x = cell / side;
  const int y = cell % side;
  return x == 0 || y == 0 || x == side - 1 || y == side - 1;
}

// Sets of k cells, no two neighbours, along a chain of length cells: C(length - k + 1, k); around
// a ring: those with its first cell empty, C(length - k, k), and with it taken,
// C(length - k - 1, k - 1).
mpz_class Sets(std::size_t length, bool ring, std::size_t k) {
  const long cells = static_cast<long>(length);
  const long taken = static_cast<long>(k);
  if (!ring) {
    return Binomial(cells - taken + 1, taken);
  }
  return k == 0 ? mpz_class(1)
                : Binomial(cells - taken, taken) + Binomial(cells - taken - 1, taken - 1);
}

struct Run {
  std::size_t length;
  bool ring;
  std::size_t most; // the most cells a set can take
};

// The free edge cells (from cell on, on no diagonal a piece holds), each joined to the others
// on its diagonals: two at most, a diagonal meeting the edge at its two ends alone.
constexpr std::size_t None = static_cast<std::size_t>(-1);
std::vector<std::array<std::size_t, 2>> FreeEdge(int side, const std::vector<int>& pieces,
                                                 int cell) {
  const std::size_t lines = 2 * static_cast<std::size_t>(side) - 1;
  const auto rising = [](int x, int y) {
    return static_cast<std::size_t>(x) + static_cast<std::size_t>(y);
  };
  const auto falling = [side, lines](int x, int y) {
    return lines + static_cast<std::size_t>(x - y + side - 1);
  };
  std::vector<bool> held(2 * lines, false); // rising diagonals, then falling ones
  for (const int piece : pieces) {
    held[rising(piece / side, piece % side)] = true;
    held[falling(piece / side, piece % side)] = true;
  }
  std::vector<std::array<std::size_t, 2>> next;
  std::vector<std::size_t> onLine(held.size(), None);
  for (int at = std::max(cell, 0); at < side * side; ++at) {
    const int x = at / side;
    const int y = at % side;
    if (!OnEdge(side, at) || held[rising(x, y)] || held[falling(x, y)]) {
      continue;
    }
    const std::size_t id = next.size();
    next.push_back({None, None});
    for (const std::size_t line : {rising(x, y), falling(x, y)}) {
      const std::size_t other = onLine[line];
      if (other != None) {
        next[id][next[id][0] == None ? 0 : 1] = other;
        next[other][next[other][0] == None ? 0 : 1] = id;
      }
      onLine[line] = id;
    }
  }
  return next;
}

// The chains (followed from an end) and rings the joined cells make.
std::vector<Run> Runs(const std::vector<std::array<std::size_t, 2>>& next) {
  std::vector<bool> seen(next.size(), false);
  std::vector<Run> runs;
  const auto follow = [&](std::size_t from, bool ring) {
    std::size_t length = 0;
    for (std::size_t at = from; at != None;) {
      seen[at] = true;
      ++length;
      const std::size_t ahead =
          next[at][0] != None && !seen[next[at][0]] ? next[at][0] : next[at][1];
      at = ahead != None && !seen[ahead] ? ahead : None;
    }
    runs.push_back({length, ring, ring ? length / 2 : (length + 1) / 2});
  };
  for (std::size_t i = 0; i < next.size(); ++i) {
    if (!seen[i] && (next[i][0] == None || next[i][1] == None)) {
      follow(i, false);
    }
  }
  for (std::size_t i = 0; i < next.size(); ++i) {
    if (!seen[i]) {
      follow(i, true);
    }
  }
  return runs;
}

// The sets of want cells, no two neighbours, taken across the runs: their counts by size
// multiplied, kept only at sizes from which the runs left can still reach want (at the maximum
// nearly every run takes its most, so few sizes are kept).
mpz_class SetsAcross(const std::vector<Run>& runs, std::size_t want) {
  std::vector<std::size_t> rest(runs.size() + 1, 0); // the most the runs from i on take
  for (std::size_t i = runs.size(); i-- > 0;) {
    rest[i] = rest[i + 1] + runs[i].most;
  }
  if (rest[0] < want) {
    return 0;
  }
  std::vector<mpz_class> product(want + 1, 0);
  product[0] = 1;
  std::size_t reached = 0; // the most the runs so far take
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Run& run = runs[i];
    const std::size_t top = std::min(want, reached + run.most);
    const std::size_t low = want > rest[i + 1] ? want - rest[i + 1] : 0;
    std::vector<mpz_class> ways(run.most + 1);
    for (std::size_t k = 0; k <= run.most; ++k) {
      ways[k] = Sets(run.length, run.ring, k);
    }
    for (std::size_t total = top + 1; total-- > low;) {
      mpz_class sum = 0;
      for (std::size_t k = 0; k <= run.most && k <= total; ++k) {
        if (total - k <= reached) {
          sum += product[total - k] * ways[k];
        }
      }
      product[total] = sum;
    }
    std::fill(product.begin(), product.begin() + static_cast<std::ptrdiff_t>(low), 0);
    reached = top;
  }
  return product[want];
}

} // namespace

// Every board of the most elephants, 2 side - 2, keeps its elephants on the edge of the board:
// on the empty prefix this count, of the boards on the edge alone, equals the count of all the
// boards (a test checks it for every side the program takes). On the edge each cell shares a
// diagonal with two others at most, so the free edge cells fall into chains and rings, and the
// elephants still to come are a set of their cells with no two neighbours.
mpz_class ElephantsAtMaximumBelow(int side, const std::vector<int>& pieces, int cell) {
  const long need = 2L * side - 2 - static_cast<long>(pieces.size());
  const bool inside =
      std::any_of(pieces.begin(), pieces.end(), [side](int piece) { return !OnEdge(side, piece); });
  if (need < 0 || inside) {
    return 0;
  }
  return SetsAcross(Runs(FreeEdge(side, pieces, cell)), static_cast<std::size_t>(need));
}
