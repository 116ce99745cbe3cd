#include "parts/cut_points.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "base/on_threads.h"
#include "board/board.h"
#include "count/count.h"
#include "estimate/estimate_models.h"
#include "parts/prefix_filler.h"
#include "search/bounds.h"
#include "search/search.h"

namespace {

using prefixes::Choices;
using prefixes::Counter;
using prefixes::Descend;
using prefixes::Filler;
using prefixes::Mix;
using prefixes::StepCells;

// The work, in cells walked, that the plan may spend on sizing prefixes for each part, and at
// most (about a second on the 2-core machine): a few parts take little, many parts need fine
// cuts.
constexpr std::uint64_t PlanningCellsAPart = 60'000'000;
constexpr std::uint64_t PlanningCells = 320'000'000;
// A prefix heavier than the mean part over this is cut further, in rounds: each round cuts
// those within Spread of the heaviest, so that where nearly all boards lie along one chain of
// prefixes, the work goes down the chain rather than to its light side branches.
constexpr long double Finer = 8;
constexpr long double Spread = 2;
// Where work is left and the mean part holds RefinedBoards or more (about ten minutes of
// writing queens), estimated prefixes are cut down to the mean part over Finest.
constexpr long double Finest = 512;
constexpr long double RefinedBoards = 1e8L;
// Kings at the maximum: the walks of the one sample that sizes every prefix (their sizes err
// together, so the parts' balance gains from every walk), and the work a walk takes for a band,
// in cells for each square squared: counting the columns' turns for every switch point of the
// prefix's band, or drawing one, resampled, in the sample.
constexpr std::size_t SharedWalks = 256;
constexpr std::uint64_t ChainCells = 2;
constexpr std::uint64_t DrawCells = 4;
// Following a chain of prefixes: a column's chains stepped for one walk cost about this many
// cells for each square, and a row the chain enters about RowSteps steps for each square.
constexpr std::uint64_t StepChainCells = 2;
constexpr std::uint64_t RowSteps = 3;
// Queens: the work a walk below a prefix takes for a row, in cells (a step, and a look at each
// row left), and the walks: as many as QueenWalkCells allows for a walk over every row, within
// bounds. Larger boards take fewer walks a prefix, so that the plan reaches prefixes small
// enough for its parts.
constexpr std::uint64_t QueenStepCells = 10;
constexpr std::uint64_t QueenRowCells = 1;
constexpr std::uint64_t QueenWalkCells = 106'496;
constexpr std::uint64_t QueenFewestWalks = 64;
// Deeper prefixes come many to a part, so that its size rests on all their walks: fewer each
// lets the plan cut every prefix of the first row on large boards, where estimates that look
// light are often not.
constexpr std::uint64_t QueenFewestDeepWalks = 32;
constexpr std::uint64_t QueenMostWalks = 256;
// Queens estimated at this many boards or fewer are counted where the count ends in time.
constexpr long double FewBoards = 64;
// Keeping a prefix (its node and placements, the board fillers that size and cut it) costs
// about this many cells beyond twice the board's, however little is walked below it; a round
// of cuts goes over every prefix, at about RoundCells each. Plans of many thousand prefixes
// (many parts of a run that counts every prefix) are bound by these.
constexpr std::uint64_t PrefixCells = 2048;
constexpr std::uint64_t RoundCells = 16;
// Counting the boards below a prefix that ends inside a row costs about this many cells for
// each way to fill the row.
constexpr std::uint64_t RowSetCells = 8;

struct Node {
  Placement pieces;
  int cell = 0;
  PrefixSize size;
  bool whole = false; // the prefix is a single board, or nothing can be cut from it
  bool sized = false; // sized where it was made
};

class Planner {
public:
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  Planner(const PieceRow& row, int side, int target)
      : row_(row), side_(side), target_(target),
        completions_(row.count == CountKind::Rows ? RowCompletions::Make(row, side, target)
                                                  : std::nullopt),
        edge_(row.count == CountKind::Diagonals && target == row.maximum(side)),
        bands_(row.estimate == EstimateKind::Squares && target == row.maximum(side) &&
               side % 2 == 0 && side / 2 <= MaskBits) {
    if (bands_ && !completions_) {
      shared_.emplace(side, SharedWalks, Mix(static_cast<std::uint64_t>(side)));
    }
  }

  // The work the planner took before sizing any prefix, in cells.
  std::uint64_t Setup() const {
    const auto squares = static_cast<std::uint64_t>(side_ / 2);
    return shared_ ? SharedWalks * squares * squares * squares * DrawCells : 0;
  }

  std::uint64_t Cells() const { return static_cast<std::uint64_t>(side_) * side_; }

  // Whether the boards below every prefix are counted, not estimated.
  bool CountsEveryPrefix() const {
    return row_.count == CountKind::Rooks || completions_.has_value() || edge_;
  }

  // Whether some prefixes may be counted by walking their boards, deeper ones more likely:
  // kings at the maximum are counted in their last band alone, and queens' rows are estimated
  // closely enough that counting them is not worth cutting light prefixes for.
  bool CountsBelowSome() const { return !bands_ && !Rows(); }

  // Whether prefixes are estimated a row at a time (queens).
  bool Rows() const { return row_.estimate == EstimateKind::Queens && side_ <= MaskBits; }

  Filler At(const Node& node) const {
    Filler filler(row_, side_, target_);
    filler.Follow(node.pieces, node.cell);
    return filler;
  }

  // Queens: what a prefix's walks start from, shared with its mirror image (the board turned
  // over left to right holds as many boards below): the pieces of whichever of the two comes
  // first, and the first row still to decide.
  struct Mirrored {
    Placement pieces;
    int cell = 0;
    bool operator<(const Mirrored& other) const {
      return std::tie(cell, pieces) < std::tie(other.cell, other.pieces);
    }
  };
  Mirrored Canonical(const Node& node) const {
    Mirrored key{node.pieces, node.cell};
    const int row = node.cell / side_;
    if (node.cell % side_ != 0) {
      if (node.pieces.empty() || node.pieces.back() / side_ != row) {
        return key; // a row begun without its queen: no boards, as it stands
      }
      key.cell = (row + 1) * side_;
    }
    Placement mirror = node.pieces;
    for (int& piece : mirror) {
      piece += side_ - 1 - 2 * (piece % side_);
    }
    key.pieces = std::min(key.pieces, mirror);
    return key;
  }

  // Queens: the boards below key, estimated a row at a time by walks seeded from it (nothing
  // where key is no prefix of a board); adds the cells walked to cells.
  std::optional<long double> Walk(const Mirrored& key, std::uint64_t& cells) const {
    const auto left = static_cast<std::uint64_t>(side_ - key.cell / side_);
    const std::uint64_t row = QueenStepCells + static_cast<std::uint64_t>(side_) * QueenRowCells;
    const std::uint64_t walks =
        std::clamp(QueenWalkCells / (row * static_cast<std::uint64_t>(side_)),
                   key.cell <= side_ ? QueenFewestWalks : QueenFewestDeepWalks, QueenMostWalks);
    cells += walks * left * row;
    return walk::QueensBelow(side_, target_, key.pieces, key.cell, walks,
                             Seed(key.pieces, key.cell));
  }

  // Sizes node, queens with rows, their walks' estimate (see Walk); returns the cells walked.
  std::uint64_t Size(Node& node, const std::optional<long double>& rows = std::nullopt) const {
    Filler filler = At(node);
    PrefixSize& size = node.size;
    size.start = node.pieces;
    node.whole = filler.Done() || filler.AtEnd();
    if (filler.Done()) {
      Exact(size, 1);
      return 1;
    }
    if (row_.count == CountKind::Rooks) {
      Exact(size, RooksBelow(side_, target_, filler.Pieces(), filler.Cell()));
      return static_cast<std::uint64_t>(side_);
    }
    if (completions_) {
      Exact(size, completions_->Below(node.pieces, node.cell));
      return static_cast<std::uint64_t>(side_) + RowSetCells * completions_->Work(node.cell);
    }
    if (edge_) {
      Exact(size, ElephantsAtMaximumBelow(side_, node.pieces, node.cell));
      return 4 * static_cast<std::uint64_t>(side_);
    }
    std::uint64_t state = Seed(node.pieces, node.cell);
    // Queens are estimated a row at a time first: the walks cost less than a count that fails,
    // and only prefixes with few boards are counted.
    std::uint64_t cells = 0;
    // Kings at the maximum leave too many boards to count but in their last band.
    Counter counter(filler);
    const bool counted = (!bands_ || node.cell >= side_ * side_ - 2 * side_) &&
                         (!rows || *rows <= FewBoards) && counter.Run();
    cells += counter.Steps() * StepCells + filler.Work();
    if (counted) {
      Exact(size, counter.Boards());
      return cells;
    }
    size.count = static_cast<unsigned long>(counter.Boards());
    long double estimate = 0;
    if (rows) {
      estimate = *rows;
    } else if (bands_) {
      const auto squares = static_cast<std::uint64_t>(side_ / 2);
      estimate = shared_->Below(node.pieces, node.cell);
      cells += SharedWalks * squares * squares * ChainCells;
    } else {
      estimate = Descend(filler, state, cells);
      size.descended = true;
    }
    size.exact = false;
    size.estimate = std::max(estimate, ToLongDouble(size.count));
    return cells;
  }

  // The children of node where its boards split, in the order of board indices: by the cell
  // of the next piece in the rest of the node's row (the row left empty first, then the piece
  // on its last cell, ...); kings at the maximum by their next free cell, left empty, then
  // taken, and past 16 down the chain of the heavier child (see Follow, which sizes the
  // children with cursor and adds the cells it walked to cells; the others are sized later).
  // None where no board is left.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  std::vector<Node> Split(const Node& node, long double limit, walk::KingsCursor* cursor,
                          std::uint64_t& cells) const {
    Filler filler = At(node);
    if (filler.Done() || filler.AtEnd()) {
      return {Make(filler)};
    }
    if (cursor != nullptr && node.cell < LastBand()) {
      return Follow(std::move(filler), node.size.estimate, limit, *cursor, cells);
    }
    std::vector<Node> children;
    if (bands_) {
      // Nearly all their boards have most kings on the top rows of the bands: a row of
      // children a step would follow that chain too slowly.
      filler.SkipForced();
      if (filler.Done() || filler.AtEnd()) {
        return {Make(filler)};
      }
      // Past the attacked cells the next cell is free.
      Filler taken = filler;
      taken.Place();
      filler.Pass();
      for (Filler* child : {&filler, &taken}) {
        if (child->Feasible()) {
          child->SkipForced();
          children.push_back(Make(*child));
        }
      }
      return children;
    }
    const int rowEnd = (filler.Cell() / side_ + 1) * side_;
    while (filler.Cell() < rowEnd && filler.Feasible()) {
      if (filler.Free()) {
        filler.Place();
        if (filler.Feasible()) {
          children.push_back(Make(filler));
        }
        filler.UnPlace();
      }
      filler.Pass();
    }
    if (filler.Cell() == rowEnd && filler.Feasible()) {
      children.push_back(Make(filler));
    }
    std::reverse(children.begin(), children.end());
    return children;
  }

  // What sizes the prefixes a split follows, kept from one split to the next on a thread (as
  // the prefixes of a band share the walks' chains); none but for kings past 16.
  std::unique_ptr<walk::KingsCursor> Cursor() const {
    return shared_ ? std::make_unique<walk::KingsCursor>(*shared_) : nullptr;
  }

private:
  // The seed of the walks that size the prefix of pieces up to cell.
  std::uint64_t Seed(const Placement& pieces, int cell) const {
    std::uint64_t state =
        // NOLINTNEXTLINE(readability-magic-numbers)
        Mix(static_cast<std::uint64_t>(row_.code) * 1'000'003U +
            // NOLINTNEXTLINE(readability-magic-numbers)
            static_cast<std::uint64_t>(side_) * 4099U + static_cast<std::uint64_t>(target_));
    state = Mix(state ^ static_cast<std::uint64_t>(cell));
    for (const int piece : pieces) {
      state = Mix(state ^ static_cast<std::uint64_t>(piece));
    }
    return state;
  }

  // Kings: the first cell of the last band, whose prefixes are counted.
  int LastBand() const { return side_ * side_ - 2 * side_; }

  // Kings past 16: nearly all boards below a prefix follow one chain of free cells, each taken
  // or left empty (the kings on the top rows, the switch point where the band above has it).
  // Follows the heavier child from filler's prefix (of size boards) until it holds half of
  // them and no more than limit, or reaches the last band; the lighter children on the way are
  // the split's, sized with the same walks, which costs about a column's steps a child.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  std::vector<Node> Follow(Filler filler, long double size, long double limit,
                           walk::KingsCursor& cursor, std::uint64_t& cells) const {
    const long double stop = std::min(size / 2, limit);
    std::vector<Node> before; // light children left empty, before the chain's boards
    std::vector<Node> after;  // light children taken, after them
    const auto sized = [&](const Filler& child, long double boards) {
      Node node = Make(child);
      if (!node.whole && node.cell < LastBand()) {
        node.sized = true;
        node.size.exact = false;
        node.size.count = 0;
        node.size.estimate = boards;
      }
      return node;
    };
    filler.SkipForced();
    const int from = filler.Cell();
    while (!filler.Done() && !filler.AtEnd() && filler.Cell() < LastBand() && size > stop) {
      Filler taken = filler;
      taken.Place();
      filler.Pass();
      const bool empty = filler.Feasible();
      const bool placed = taken.Feasible();
      long double emptySize = 0;
      long double takenSize = 0;
      if (empty) {
        filler.SkipForced();
        emptySize = cursor.Below(filler.Pieces(), filler.Cell());
      }
      if (placed) {
        taken.SkipForced();
        takenSize = cursor.Below(taken.Pieces(), taken.Cell());
      }
      if (placed && (!empty || takenSize > emptySize)) {
        if (empty) {
          before.push_back(sized(filler, emptySize));
        }
        filler = std::move(taken);
        size = takenSize;
      } else {
        if (placed) {
          after.push_back(sized(taken, takenSize));
        }
        size = emptySize;
      }
    }
    before.push_back(sized(filler, size));
    before.insert(before.end(), std::make_move_iterator(after.rbegin()),
                  std::make_move_iterator(after.rend()));
    // Charged as if the cursor kept nothing from the splits before, so that the plan does not
    // depend on how the splits fall to threads: each row the chain enters takes the walks'
    // chains prepared and completed, and each column stepped.
    const auto squares = static_cast<std::uint64_t>(side_ / 2);
    const auto rows = static_cast<std::uint64_t>(filler.Cell() / side_ - from / side_) + 1;
    const std::uint64_t steps =
        RowSteps * squares * rows + static_cast<std::uint64_t>(filler.Cell() - from) / 2 + 1;
    cells += SharedWalks * steps * squares * StepChainCells + filler.Work() +
             before.size() * (3 * Cells() + PrefixCells);
    return before;
  }

  static void Exact(PrefixSize& size, const mpz_class& count) {
    size.exact = true;
    size.count = count;
    size.estimate = ToLongDouble(count);
  }
  static Node Make(const Filler& filler) {
    Node node;
    node.pieces = filler.Pieces();
    node.cell = filler.Cell();
    return node;
  }

  const PieceRow& row_;
  int side_;
  int target_;
  std::optional<RowCompletions> completions_; // exact counts below any prefix, where reached
  bool edge_;                                 // elephants at their maximum: counted on the edge
  bool bands_;                                // kings at their maximum
  std::optional<walk::KingsSample> shared_;   // past 16: every prefix sized by one sample
};

// Runs work(first) for first = 0 .. threads - 1, each on a thread of its own; returns the sum
// of what they return (cells walked).
template <typename Work> std::uint64_t CellsOnThreads(int threads, const Work& work) {
  std::vector<std::uint64_t> cells(static_cast<std::size_t>(std::max(threads, 1)), 0);
  OnThreads(threads,
            [&cells, &work](int first) { cells[static_cast<std::size_t>(first)] = work(first); });
  std::uint64_t total = 0;
  for (const std::uint64_t count : cells) {
    total += count;
  }
  return total;
}

// Queens: the walks' estimates so far, by what they started from.
using Walked = std::map<Planner::Mirrored, std::optional<long double>>;

// Sizes the nodes on threads, each taking every threads-th one: each size depends on its node
// alone. Queens are walked first, once for each start not in walked (a prefix and its mirror,
// in one round or in two, share it). Returns the cells walked.
std::uint64_t SizeAll(const Planner& planner, std::vector<Node>& nodes, int threads,
                      Walked& walked) {
  std::uint64_t cells = 0;
  std::vector<std::optional<long double>> rows(nodes.size());
  if (planner.Rows()) {
    // Each node's start, entered in walked; those entered now are walked on the threads.
    std::vector<Walked::iterator> starts(nodes.size(), walked.end());
    std::vector<Walked::iterator> fresh;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (!nodes[i].sized) {
        const auto [start, entered] = walked.emplace(planner.Canonical(nodes[i]), std::nullopt);
        starts[i] = start;
        if (entered) {
          fresh.push_back(start);
        }
      }
    }
    cells += CellsOnThreads(threads, [&](int first) {
      std::uint64_t steps = 0;
      for (std::size_t i = static_cast<std::size_t>(first); i < fresh.size();
           i += static_cast<std::size_t>(threads)) {
        fresh[i]->second = planner.Walk(fresh[i]->first, steps);
      }
      return steps;
    });
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (starts[i] != walked.end()) {
        rows[i] = starts[i]->second;
      }
    }
  }
  return cells + CellsOnThreads(threads, [&](int first) {
           std::uint64_t steps = 0;
           for (std::size_t i = static_cast<std::size_t>(first); i < nodes.size();
                i += static_cast<std::size_t>(threads)) {
             if (!nodes[i].sized) {
               steps += planner.Size(nodes[i], rows[i]) + 2 * planner.Cells() + PrefixCells;
             }
           }
           return steps;
         });
}

// Splits the nodes marked in split on threads, each taking every threads-th one: each split
// depends on its node alone. Adds the cells walked to cells.
std::vector<std::vector<Node>> SplitAll(const Planner& planner, const std::vector<Node>& nodes,
                                        // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
                                        const std::vector<bool>& split, long double limit,
                                        int threads, std::uint64_t& cells) {
  std::vector<std::size_t> marked;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (split[i]) {
      marked.push_back(i);
    }
  }
  std::vector<std::vector<Node>> made(nodes.size());
  cells += CellsOnThreads(threads, [&](int first) {
    const std::unique_ptr<walk::KingsCursor> cursor = planner.Cursor();
    std::uint64_t walked = 0;
    for (std::size_t i = static_cast<std::size_t>(first); i < marked.size();
         i += static_cast<std::size_t>(threads)) {
      made[marked[i]] = planner.Split(nodes[marked[i]], limit, cursor.get(), walked);
    }
    return walked;
  });
  return made;
}

// The steps a walk may take to cut a run at its boards, weighed by AllowanceFor: twice over,
// about half a second at most. Runs whose first prefix is estimated at more than
// WalkPlanBoards boards are not walked.
constexpr long double WalkPlanBoards = 2e6L;
constexpr std::uint64_t WalkPlanSteps = 12'000'000;

// The run cut at its boards: part k starts at board floor((k - 1) * total / parts). Walks the
// run to count it, then again to the last cut to take the boards there. Nothing where the
// walk does not end within its allowance.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::optional<PartPlan> WalkPlan(const PieceRow& row, int side, int target, int parts) {
  const Case puzzle{&row, side, target};
  SearchLimits limits;
  limits.allowance = AllowanceFor(row, WalkPlanSteps);
  std::uint64_t total = 0;
  const bool whole = Walk(puzzle, {}, limits, [&total](const Board& /*board*/) {
    ++total;
    return true;
  });
  std::optional<PartPlan> plan;
  constexpr unsigned TotalBits = 40;
  if (whole && total >> TotalBits == 0) {
    plan.emplace();
    plan->atBoards = true;
    // total is below 2^TotalBits (the walk takes a step a board at least), parts below 2^20.
    const auto cut = [&](int part) {
      return total * static_cast<std::uint64_t>(part) / static_cast<std::uint64_t>(parts);
    };
    // The distinct cuts, each a prefix reaching to the next.
    std::vector<std::uint64_t> starts;
    plan->firsts.assign(static_cast<std::size_t>(parts) + 1, 0);
    for (int part = 0; part < parts; ++part) {
      const std::uint64_t first = cut(part);
      if (starts.empty() || starts.back() != first) {
        starts.push_back(first);
      }
      plan->firsts[static_cast<std::size_t>(part)] = starts.size() - 1;
    }
    plan->firsts.back() = starts.size();
    plan->prefixes.resize(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
      PrefixSize& size = plan->prefixes[i];
      size.exact = true;
      size.count =
          static_cast<unsigned long>((i + 1 < starts.size() ? starts[i + 1] : total) - starts[i]);
      size.estimate = ToLongDouble(size.count);
    }
    // The boards at the cuts; the first cut stays open (an empty placement comes first).
    std::uint64_t index = 0;
    std::size_t next = 1;
    if (next < starts.size()) {
      Walk(puzzle, {}, limits, [&](const Board& board) {
        if (index++ == starts[next]) {
          plan->prefixes[next].start = PlacementOf(board);
          return ++next < starts.size();
        }
        return true;
      });
    }
  }
  return plan;
}

long double Total(const std::vector<Node>& nodes) {
  long double total = 0;
  for (const Node& node : nodes) {
    total += node.size.estimate;
  }
  return total;
}

// The rounds of cutting: the prefixes heavier than the mean part over finer (Finer, then
// smaller while work is left) are split, heaviest first, as many as the work left allows at the
// work a prefix has taken so far.
class Rounds {
public:
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  Rounds(const Planner& planner, int side, int parts, int threads, double effort,
         std::uint64_t setup, std::uint64_t spent)
      : planner_(planner), side_(side), parts_(parts), threads_(threads),
        most_(static_cast<std::uint64_t>(effort * static_cast<double>(PlanningCells))),
        budget_(std::min(
            most_, static_cast<std::uint64_t>(effort * static_cast<double>(PlanningCellsAPart)) *
                       static_cast<std::uint64_t>(parts))),
        setup_(setup), spent_(spent) {}

  // Cuts nodes finer round after round until nothing is heavy or the work is spent.
  void Run(std::vector<Node>& nodes, Walked& walked) {
    for (;;) {
      spent_ += nodes.size() * RoundCells;
      long double limit = 0;
      std::vector<std::size_t> heavy = Heavy(nodes, limit);
      const std::uint64_t room = Room(nodes.size());
      if (heavy.empty() || room == 0) {
        break;
      }
      Order(heavy, nodes, limit);
      heavy.resize(std::min<std::size_t>(heavy.size(), room));
      Split(nodes, heavy, limit, walked);
    }
  }

private:
  // The prefixes to split, and in limit the size past which a prefix is heavy.
  std::vector<std::size_t> Heavy(const std::vector<Node>& nodes, long double& limit) {
    long double heaviest = 0;
    bool estimated = false;
    for (const Node& node : nodes) {
      heaviest = std::max(heaviest, node.whole ? 0 : node.size.estimate);
      estimated = estimated || (!node.whole && !node.size.exact);
    }
    const long double total = Total(nodes);
    // Work left where nothing is heavy goes to cutting estimated prefixes finer: their
    // children are sized with walks of their own, so the parts rest on more walks. Not for
    // parts of a few minutes' writing, whose runs the plan's time would weigh on.
    const bool refined = estimated && total / parts_ >= RefinedBoards;
    std::vector<std::size_t> heavy;
    for (;;) {
      // Queens' estimates have a long tail (a few walks carry most boards), so those that
      // look light are often not: all heavy ones are split, those of fewer queens first.
      limit = planner_.Rows() ? total / parts_ / finer_
                              : std::max(total / parts_ / finer_, heaviest / Spread);
      // Then the estimated ones, where deeper prefixes may be counted, so that where the
      // walks reach, the parts are exact.
      heavy.clear();
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].whole && (nodes[i].size.estimate > limit ||
                                (!nodes[i].size.exact && planner_.CountsBelowSome()))) {
          heavy.push_back(i);
        }
      }
      if (!heavy.empty() || !refined || finer_ >= Finest) {
        return heavy;
      }
      finer_ *= 2;
    }
  }

  // How many prefixes this round may split, among count.
  std::uint64_t Room(std::size_t count) const {
    const std::uint64_t perSplit =
        ((spent_ - setup_) / sized_ + 1) *
        (splits_ == 0 ? static_cast<std::uint64_t>(side_) : (children_ + splits_ - 1) / splits_);
    // Half of what the work left allows: the children of deeper prefixes may cost more. One
    // split a round at least while the work left allows it, or while there are fewer
    // prefixes than parts, unless it alone would take the plan well past its time.
    const bool oneAtLeast = (count < static_cast<std::size_t>(parts_) && perSplit <= 2 * most_) ||
                            (spent_ < budget_ && budget_ - spent_ >= perSplit);
    return spent_ >= budget_
               ? 0
               : std::max<std::uint64_t>((budget_ - spent_) / perSplit / 2, oneAtLeast ? 1 : 0);
  }

  // Heaviest first; for queens, prefixes of fewer pieces before those of more.
  void Order(std::vector<std::size_t>& heavy, const std::vector<Node>& nodes,
             long double limit) const {
    std::stable_sort(heavy.begin(), heavy.end(), [&](std::size_t one, std::size_t other) {
      if (planner_.Rows() && nodes[one].pieces.size() != nodes[other].pieces.size()) {
        return nodes[one].pieces.size() < nodes[other].pieces.size();
      }
      const bool oneHeavy = nodes[one].size.estimate > limit;
      if (oneHeavy != (nodes[other].size.estimate > limit)) {
        return oneHeavy;
      }
      return nodes[one].size.estimate > nodes[other].size.estimate;
    });
  }

  // Splits the heavy prefixes, each in its place in the order, and sizes their children.
  void Split(std::vector<Node>& nodes, const std::vector<std::size_t>& heavy, long double limit,
             Walked& walked) {
    std::vector<bool> split(nodes.size(), false);
    // NOLINTNEXTLINE(readability-identifier-length)
    for (const std::size_t i : heavy) {
      split[i] = true;
    }
    std::vector<std::vector<Node>> made = SplitAll(planner_, nodes, split, limit, threads_, spent_);
    std::vector<Node> next;
    std::vector<Node> fresh;
    std::vector<std::size_t> where;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (!split[i]) {
        next.push_back(std::move(nodes[i]));
        continue;
      }
      for (Node& child : made[i]) {
        where.push_back(next.size());
        next.emplace_back();
        fresh.push_back(std::move(child));
      }
    }
    spent_ += SizeAll(planner_, fresh, threads_, walked);
    sized_ += fresh.size();
    splits_ += heavy.size();
    children_ += fresh.size();
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      next[where[i]] = std::move(fresh[i]);
    }
    nodes = std::move(next);
  }

  const Planner& planner_;
  const int side_;
  const int parts_;
  const int threads_;
  const std::uint64_t most_;
  const std::uint64_t budget_;
  const std::uint64_t setup_; // the planner's own setup, not work a prefix takes
  std::uint64_t spent_;
  std::uint64_t sized_ = 1;
  // Splits so far and the children they made: a split costs about its children's sizing.
  std::uint64_t splits_ = 0;
  std::uint64_t children_ = 0;
  long double finer_ = Finer;
};

// The plan of the prefixes in nodes: each cut at the prefix whose boards before it come nearest
// to its share of the total.
PartPlan CutAtPrefixes(std::vector<Node>& nodes, int parts) {
  PartPlan plan;
  plan.prefixes.reserve(nodes.size());
  for (Node& node : nodes) {
    node.size.start = node.pieces;
    node.size.cell = node.cell;
    plan.prefixes.push_back(std::move(node.size));
  }
  const long double total = Total(nodes);
  plan.firsts.assign(static_cast<std::size_t>(parts) + 1, 0);
  plan.firsts.back() = plan.prefixes.size();
  // NOLINTNEXTLINE(readability-identifier-length)
  std::size_t at = 0;
  long double before = 0;
  for (int part = 1; part < parts; ++part) {
    const long double share = total * part / parts;
    while (at < plan.prefixes.size() &&
           std::fabs(before + plan.prefixes[at].estimate - share) <= std::fabs(before - share)) {
      before += plan.prefixes[at].estimate;
      ++at;
    }
    plan.firsts[static_cast<std::size_t>(part)] = at;
  }
  return plan;
}

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
PartPlan PlanParts(const PieceRow& row, int side, int target, int parts, int threads, bool walk,
                   double effort) {
  threads = std::max(1, threads);
  std::vector<Node> nodes(1);
  if (side <= 0 || target <= 0) {
    // The empty board alone, or nothing.
    nodes[0].size.exact = true;
    nodes[0].size.count = target == 0 ? 1 : 0;
    nodes[0].size.estimate = target == 0 ? 1 : 0;
    nodes[0].whole = true;
    return CutAtPrefixes(nodes, parts);
  }
  const Planner planner(row, side, target);
  // The planner's own setup counts against the work allowed, not as work a prefix takes.
  const std::uint64_t setup = planner.Setup();
  Walked walked;
  const std::uint64_t spent = setup + SizeAll(planner, nodes, threads, walked);
  // A run the walk may reach is cut at its boards, unless every prefix is counted: those
  // prefixes cut as evenly, for less. A run sized far past the walk's reach is not tried; one
  // not sized is (an estimate of 0 is no estimate: every descent missed the boards, as they
  // do where few boards lie in a vast tree, which the walk's allowance bounds).
  const PrefixSize& run = nodes[0].size;
  if (walk && !planner.CountsEveryPrefix() && (run.exact || run.estimate <= WalkPlanBoards)) {
    if (std::optional<PartPlan> plan = WalkPlan(row, side, target, parts)) {
      return std::move(*plan);
    }
  }
  Rounds(planner, side, parts, threads, effort, setup, spent).Run(nodes, walked);
  return CutAtPrefixes(nodes, parts);
}

BoardRange PartRange(const PartPlan& plan, int part) {
  const std::size_t first = plan.firsts[static_cast<std::size_t>(part) - 1];
  const std::size_t end = plan.firsts[static_cast<std::size_t>(part)];
  if (first == end) {
    return {Placement{}, Placement{}};
  }
  BoardRange range;
  if (first > 0) {
    range.from = plan.prefixes[first].start;
  }
  if (end < plan.prefixes.size()) {
    range.to = plan.prefixes[end].start;
  }
  return range;
}

Sizing SizePart(const PartPlan& plan, int part) {
  Sizing sizing;
  bool exact = true;
  bool descended = false;
  for (std::size_t i = plan.firsts[static_cast<std::size_t>(part) - 1];
       i < plan.firsts[static_cast<std::size_t>(part)]; ++i) {
    const PrefixSize& size = plan.prefixes[i];
    exact = exact && size.exact;
    descended = descended || (!size.exact && size.descended);
    sizing.boards += size.count;
    sizing.estimate += size.estimate;
  }
  // The walks' spread, on runs whose parts were counted, understates how far their mean falls
  // from the count (a few rare walks carry most boards): it backs no interval, so an estimated
  // part is sized by its estimate alone, and not at all where descents made it.
  sizing.form = exact                               ? SizingForm::Exact
                : !descended && sizing.estimate > 0 ? SizingForm::About
                                                    : SizingForm::AtLeast;
  return sizing;
}
