// Near either end (few pieces, or nearly the most the board holds), most states of the rows a
// step reaches can no longer lead to a board: the transfer keeps only the states from which the
// target stays in reach by a bound on the rows below them, found from the top down, and counts
// their completions from the bottom up.
#include "count/reach_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/bits.h"
#include "board/limits.h"
#include "count/completion_table.h"
#include "count/row_rules.h"

namespace {

using Mask = std::uint64_t;

// A transfer that would keep more states than this over all its rows, or try more rows below
// them than this, is left to other means: it would take more than about half a second.
constexpr std::size_t MostStates = std::size_t{1} << 19;
constexpr std::uint64_t MostSteps = std::uint64_t{1} << 25;

// The most pieces the rows from x down hold once the pieces of the rows above them (a state)
// attack some of their cells: no group of the kind's partitions holds more than its capacity,
// nor more than its cells there that no piece attacks.
class FreeBound {
public:
  FreeBound(const PieceRow& kind, const RowRules<Mask>& rules, int side)
      : rules_(rules), side_(side), capacity_(kind.groupCapacity),
        layers_(static_cast<std::size_t>(side) + 1) {
    for (int (*group)(int, int, int) : {kind.group, kind.crossGroup}) {
      if (group != nullptr) {
        for (int x = 0; x <= side; ++x) {
          layers_[static_cast<std::size_t>(x)].push_back(Survey(group, x));
        }
      }
    }
  }

  int Most(int x, Mask state) const {
    const int reach = rules_.reach();
    Mask attacked = 0; // rows x to x + reach - 1, as a state holds its rows
    for (int row = 0; row < reach; ++row) {
      Mask cells = 0;
      for (int above = 1; row + above <= reach; ++above) {
        cells |= rules_.Attacked((state >> ((above - 1) * side_)) & rules_.full(), row + above);
      }
      attacked |= cells << (row * side_);
    }
    int most = (side_ - x) * side_;
    for (const Partition& part : layers_[static_cast<std::size_t>(x)]) {
      int held = part.farther;
      for (const Near& near : part.near) {
        held += std::min(capacity_, near.deeper + PopCount(near.cells & ~attacked));
      }
      most = std::min(most, held);
    }
    return most;
  }

private:
  // A group with cells in the rows a state's pieces reach: those cells (row x + i's at bits
  // i * side on), and how many it has farther down.
  struct Near {
    Mask cells = 0;
    int deeper = 0;
  };
  // For one partition and row: the groups near it, and what those farther down hold at most.
  struct Partition {
    std::vector<Near> near;
    int farther = 0;
  };

  Partition Survey(int (*group)(int, int, int), int x) const {
    const int reach = rules_.reach();
    std::unordered_map<int, Near> groups;
    for (int row = x; row < side_; ++row) {
      for (int y = 0; y < side_; ++y) {
        Near& near = groups[group(side_, row, y)];
        if (row - x < reach) {
          near.cells |= Mask{1} << ((row - x) * side_ + y);
        } else {
          ++near.deeper;
        }
      }
    }
    Partition part;
    for (auto& [id, near] : groups) {
      if (near.cells == 0) {
        part.farther += std::min(capacity_, near.deeper);
      } else {
        part.near.push_back(near);
      }
    }
    return part;
  }

  const RowRules<Mask>& rules_;
  int side_;
  int capacity_;
  std::vector<std::vector<Partition>> layers_; // by row, a partition each
};

// The states above one row that some board keeps within reach of the target, each with the
// range of the pieces above the row that can still reach it, and its counts over that range.
struct ReachLayer {
  std::unordered_map<Mask, std::size_t> index;
  std::vector<Mask> states;
  std::vector<int> low;
  std::vector<int> high;
  std::vector<std::size_t> first; // where a state's counts begin
  std::vector<Wide> counts;
  // For each state and each number of pieces in its range, the ways the kept rows above lead to
  // it, as a double: where they pass what a count holds, counting would only find out at
  // the top.
  std::vector<std::vector<double>> ways;
};

class ReachTable : public RowCompletions::Table {
public:
  ReachTable(const Case& puzzle, const std::atomic<bool>* stop)
      : rules_(puzzle.kind->attacks, puzzle.side), side_(puzzle.side), target_(puzzle.target),
        free_(*puzzle.kind, rules_, puzzle.side), stop_(stop) {
    for (int x = 0; x <= side_; ++x) {
      rest_.push_back(free_.Most(x, 0));
    }
  }

  // False where the transfer would keep too much, a count does not fit in 128 bits, or stop is
  // set.
  bool Build() { return Survey() && Count() && !Stopped() && steps_ <= MostSteps; }

  using RowCompletions::Table::Below;
  mpz_class Below(const std::vector<int>& pieces, int cell, std::size_t* work) const override {
    if (work != nullptr) {
      *work = 1;
    }
    const std::optional<PrefixEnd> end = EndOf(pieces, cell, side_, target_);
    if (!end) {
      return 0;
    }
    const int x = end->x; // named apart, as state below: the lambdas take it
    const int y = end->y;
    const int placed = static_cast<int>(pieces.size());
    const RowRules<Mask>::Prefix prefix = rules_.Split(pieces, x);
    const Mask state = prefix.state; // named apart: the lambdas below take it
    const Mask fixed = prefix.fixed;
    const int above = placed - PopCount(fixed);
    if (y == 0) {
      return ToMpz(Find(x, state, above));
    }
    // Row x's open cells from y on: each way to fill them, then the rows below.
    const Mask open = rules_.full() & ~rules_.AttackedBelow(state) & ~rules_.Attacked(fixed, 0) &
                      ~((Mask{1} << y) - 1);
    mpz_class total = 0;
    std::uint64_t steps = 0;
    const int left = target_ - above;
    const auto below = [&](Mask chosen) { return free_.Most(x + 1, rules_.Next(state, chosen)); };
    Sets(rules_, open, fixed, below(fixed),
         {left - rest_[static_cast<std::size_t>(x) + 1], left, left}, below, steps,
         [&](Mask set, int /*most*/) {
           total += ToMpz(Find(x + 1, rules_.Next(state, set), above + PopCount(set)));
           return true;
         });
    if (work != nullptr) {
      *work = static_cast<std::size_t>(steps);
    }
    return total;
  }

private:
  // The count kept for state above row x with pieces above it, 0 where none is kept.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  Wide Find(int x, Mask state, int pieces) const {
    const ReachLayer& layer = layers_[static_cast<std::size_t>(x)];
    const auto found = layer.index.find(state);
    if (found == layer.index.end()) {
      return Wide(0);
    }
    const std::size_t place = found->second;
    if (pieces < layer.low[place] || pieces > layer.high[place]) {
      return Wide(0);
    }
    return layer.counts[layer.first[place] + static_cast<std::size_t>(pieces - layer.low[place])];
  }

  // The fewest pieces above row x, whose last rows state holds, that can still reach the
  // target: the pieces above each of those rows and the most the rows from there down hold.
  // most: what the free bound gives the rows from x down below state.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  int Fewest(int x, Mask state, int most) const {
    int fewest = target_ - most;
    int inRows = 0;
    for (int distance = 1; distance <= rules_.reach() && distance <= x; ++distance) {
      inRows += PopCount((state >> ((distance - 1) * side_)) & rules_.full());
      fewest = std::max(fewest, target_ - rest_[static_cast<std::size_t>(x - distance)] + inRows);
    }
    return fewest;
  }

  // Calls visit(set, most) for each set of a row made of chosen and cells of open, none
  // attacking another along the row, with between need and room pieces, most being below(set);
  // stops when visit returns false.
  // below(chosen) bounds what the rows below hold with chosen taken (taking more only lowers
  // it, most is its value for chosen): sets that cannot reach least pieces in the row and below
  // are left out. Counts the sets tried in steps.
  struct Span {
    int need;
    int room;
    int least;
  };
  template <class Visit, class Below>
  static bool Sets(const RowRules<Mask>& rules, Mask open, Mask chosen, int most, const Span& span,
                   const Below& below, std::uint64_t& steps, const Visit& visit) {
    ++steps;
    const int taken = PopCount(chosen);
    if (taken + PopCount(open) < span.need || taken > span.room ||
        taken + PopCount(open) + most < span.least) {
      return true;
    }
    if (open == 0 || taken == span.room) {
      return taken < span.need || visit(chosen, most);
    }
    const Mask cell = open & -open;
    return Sets(rules, open & ~cell & ~rules.Attacked(cell, 0), chosen | cell, below(chosen | cell),
                span, below, steps, visit) &&
           Sets(rules, open & ~cell, chosen, most, span, below, steps, visit);
  }

  // Each row that fits below the state at place of row x's layer and keeps some of its range
  // in reach: visit(set, after, low, high), the pieces above row x + 1 in [low, high], until
  // visit returns false.
  template <class Visit> bool Rows(int x, std::size_t place, const Visit& visit) {
    const ReachLayer& layer = layers_[static_cast<std::size_t>(x)];
    const Mask state = layer.states[place];
    const Mask open = rules_.full() & ~rules_.AttackedBelow(state);
    const int high = layer.high[place];
    const int need = target_ - high - rest_[static_cast<std::size_t>(x) + 1];
    const auto below = [&](Mask chosen) { return free_.Most(x + 1, rules_.Next(state, chosen)); };
    return Sets(rules_, open, 0, below(0), {need, target_ - layer.low[place], target_ - high},
                below, steps_, [&](Mask set, int most) {
                  const Mask after = rules_.Next(state, set);
                  const int count = PopCount(set);
                  const int low = std::max(layer.low[place] + count, Fewest(x + 1, after, most));
                  const bool more = low > std::min(high + count, target_) ||
                                    visit(set, after, low, std::min(high + count, target_));
                  return more && steps_ <= allowed_ && !Stopped();
                });
  }

  // The states above each row, from the top down, and room for their counts. False where
  // they are too many.
  bool Survey() {
    layers_.resize(static_cast<std::size_t>(side_) + 1);
    Enter(layers_[0], 0, 0, 0);
    layers_[0].ways[0][0] = 1;
    for (int x = 0; x <= side_; ++x) {
      ReachLayer& layer = layers_[static_cast<std::size_t>(x)];
      for (std::size_t place = 0; place < layer.states.size(); ++place) {
        layer.first.push_back(layer.counts.size());
        layer.counts.resize(layer.counts.size() +
                                static_cast<std::size_t>(layer.high[place] - layer.low[place] + 1),
                            Wide(0));
      }
      kept_ += layer.states.size();
      if (x == side_) {
        break;
      }
      ReachLayer& below = layers_[static_cast<std::size_t>(x) + 1];
      // Far from either end every row keeps about as many states, and takes about as long: a
      // row may take twice its share of the allowance, and the rows so far no more than theirs,
      // so that such a transfer gives up early rather than at the allowance's end.
      allowed_ = std::min(MostSteps, 2 * MostSteps / static_cast<std::uint64_t>(side_) *
                                         static_cast<std::uint64_t>(x + 1));
      for (std::size_t place = 0; place < layer.states.size(); ++place) {
        const std::vector<double>& ways = layer.ways[place];
        const int from = layer.low[place];
        // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
        const bool whole = Rows(x, place, [&](Mask set, Mask after, int low, int high) {
          const std::size_t next = Enter(below, after, low, high);
          std::vector<double>& into = below.ways[next];
          const int count = PopCount(set);
          for (int pieces = std::max(from, low - count);
               pieces <= high - count && pieces - from < static_cast<int>(ways.size()); ++pieces) {
            into[static_cast<std::size_t>(pieces + count - below.low[next])] +=
                ways[static_cast<std::size_t>(pieces - from)];
          }
          return kept_ + below.states.size() <= MostStates;
        });
        if (!whole || kept_ + below.states.size() > MostStates) {
          return false;
        }
      }
      if (steps_ / static_cast<std::uint64_t>(x + 1) * static_cast<std::uint64_t>(side_) >
          MostSteps) {
        return false; // at this pace the allowance would not last
      }
    }
    // A count kept for a state and pieces that some board reaches is at most the run's boards:
    // where those pass what 128 bits hold, counting would only find out at the top.
    const ReachLayer& last = layers_.back();
    double boards = 0;
    for (std::size_t place = 0; place < last.states.size(); ++place) {
      if (last.low[place] <= target_ && target_ <= last.high[place]) {
        boards += last.ways[place][static_cast<std::size_t>(target_ - last.low[place])];
      }
    }
    constexpr int WideBits = 8 * sizeof(Wide);
    const double one = 1;
    return boards < std::ldexp(one, WideBits - 1);
  }

  // Enters state in layer with pieces above the row in [low, high], or widens its range there
  // to hold them; returns its place.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  static std::size_t Enter(ReachLayer& layer, Mask state, int low, int high) {
    const auto [found, entered] = layer.index.emplace(state, layer.states.size());
    const std::size_t place = found->second;
    if (entered) {
      layer.states.push_back(state);
      layer.low.push_back(low);
      layer.high.push_back(high);
      layer.ways.emplace_back(static_cast<std::size_t>(high - low) + 1, 0.0);
      return place;
    }
    std::vector<double>& ways = layer.ways[place];
    if (low < layer.low[place]) {
      ways.insert(ways.begin(), static_cast<std::size_t>(layer.low[place] - low), 0.0);
      layer.low[place] = low;
    }
    if (high > layer.high[place]) {
      ways.resize(static_cast<std::size_t>(high - layer.low[place]) + 1, 0.0);
      layer.high[place] = high;
    }
    return place;
  }

  // Their completions, from the bottom up: past the last row, the board is whole where it
  // holds the target. False where a count does not fit in 128 bits, or stop is set.
  bool Count() {
    ReachLayer& last = layers_.back();
    for (std::size_t place = 0; place < last.states.size(); ++place) {
      if (last.low[place] <= target_ && target_ <= last.high[place]) {
        last.counts[last.first[place] + static_cast<std::size_t>(target_ - last.low[place])] =
            Wide(1);
      }
    }
    steps_ = 0;
    allowed_ = MostSteps;
    bool fits = true;
    for (int x = side_ - 1; x >= 0 && fits; --x) {
      ReachLayer& layer = layers_[static_cast<std::size_t>(x)];
      for (std::size_t place = 0; place < layer.states.size() && fits; ++place) {
        Wide* into = &layer.counts[layer.first[place]];
        const int low = layer.low[place];
        // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
        const bool whole = Rows(x, place, [&](Mask set, Mask after, int /*low*/, int /*high*/) {
          const int count = PopCount(set);
          const std::vector<double>& ways = layer.ways[place];
          for (int pieces = low; pieces <= layer.high[place]; ++pieces) {
            // No board reaches the rest: left at 0, where it might not fit.
            fits = fits && (ways[static_cast<std::size_t>(pieces - low)] == 0 ||
                            AddTo(into[pieces - low], Find(x + 1, after, pieces + count)));
          }
          return true;
        });
        fits = fits && whole;
      }
    }
    return fits;
  }

  bool Stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

  RowRules<Mask> rules_;
  int side_;
  int target_;
  FreeBound free_;        // the most pieces the rows from a row down hold below a state
  std::vector<int> rest_; // the same below no piece, by row
  const std::atomic<bool>* stop_;
  std::uint64_t steps_ = 0;
  std::uint64_t allowed_ = MostSteps; // the steps the rows surveyed so far may take
  std::size_t kept_ = 0;              // the states of the rows surveyed
  std::vector<ReachLayer> layers_;
};

} // namespace

std::shared_ptr<const RowCompletions::Table> ReachCompletions(const Case& puzzle,
                                                              const std::atomic<bool>* stop) {
  const PieceRow& kind = *puzzle.kind;
  const int reach = RowRules<Mask>(kind.attacks, puzzle.side).reach();
  if (kind.attacks.lines || puzzle.side < 1 || puzzle.target < 0 ||
      puzzle.side * reach > MaskBits) {
    return nullptr;
  }
  // Counts past 128 bits are left to other means too: redone in GMP they take several times
  // as long.
  auto table = std::make_shared<ReachTable>(puzzle, stop);
  return table->Build() ? table : nullptr;
}
