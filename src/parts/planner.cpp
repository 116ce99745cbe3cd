#include "parts/planner.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "base/on_threads.h"
#include "count/count.h"
#include "estimate/estimate_models.h"
#include "parts/prefix_filler.h"
#include "search/bounds.h"

namespace plan {

namespace {

using prefixes::Counter;
using prefixes::Filler;
using prefixes::Mix;
using prefixes::StepCells;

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
// The walks that size the plan's last prefixes again are seeded apart from those of the rounds.
constexpr std::uint64_t ResizeRound = 0x7e512e;
// Kinds estimated by their units below a prefix: the work the walks of a prefix take, in cells.
constexpr double UnitWalkCells = 106'496;
// Queens estimated at this many boards or fewer are counted where the count ends in time.
constexpr long double FewBoards = 64;
// Keeping a prefix (its node and placements, the board fillers that size and cut it) costs
// about this many cells beyond twice the board's, however little is walked below it. Plans of
// many thousand prefixes (many parts of a run that counts every prefix) are bound by it.
constexpr std::uint64_t PrefixCells = 2048;
// Counting the boards below a prefix that ends inside a row costs about this many cells for
// each way to fill the row.
constexpr std::uint64_t RowSetCells = 8;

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

} // namespace

class Planner::Sizer {
public:
  explicit Sizer(const Case& puzzle)
      : kind_(*puzzle.kind), side_(puzzle.side), target_(puzzle.target),
        completions_(kind_.prefixCount == PrefixCount::Rows ? RowCompletions::Make(puzzle)
                                                            : std::nullopt),
        edge_(kind_.prefixCount == PrefixCount::EdgeAtMaximum && target_ == kind_.maximum(side_)),
        bands_(kind_.prefixEstimate == PrefixEstimate::BandsAtMaximum &&
               target_ == kind_.maximum(side_) && side_ % 2 == 0 && side_ / 2 <= MaskBits),
        units_(side_ <= MaskBits && !bands_ &&
               (kind_.prefixEstimate == PrefixEstimate::Units ||
                kind_.prefixEstimate == PrefixEstimate::BandsAtMaximum)) {
    if (bands_ && !completions_) {
      shared_.emplace(side_, SharedWalks, Mix(static_cast<std::uint64_t>(side_)));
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
    return kind_.prefixCount == PrefixCount::Formula || completions_.has_value() || edge_;
  }

  // Whether some prefixes may be counted by walking their boards, deeper ones more likely:
  // kings at the maximum are counted in their last band alone, and queens' rows are estimated
  // closely enough that counting them is not worth cutting light prefixes for.
  bool CountsBelowSome() const { return !bands_ && !Rows(); }

  // Whether prefixes are estimated a row at a time (queens).
  bool Rows() const { return kind_.prefixEstimate == PrefixEstimate::Rows && side_ <= MaskBits; }

  // Where every prefix is counted: the boards whose cells before cell hold exactly pieces
  // (ascending cells, none attacking another); adds the work the count took to cells.
  mpz_class Below(const Placement& pieces, int cell, std::uint64_t& cells) const {
    if (kind_.prefixCount == PrefixCount::Formula) {
      cells += static_cast<std::uint64_t>(side_);
      return RooksBelow(side_, target_, pieces, cell);
    }
    if (completions_) {
      std::size_t work = 0;
      mpz_class boards = completions_->Below(pieces, cell, &work);
      cells += static_cast<std::uint64_t>(side_) + RowSetCells * work;
      return boards;
    }
    // The edge's runs of free cells, and the sets across them: about a cell's work for each
    // cell of the board.
    cells += static_cast<std::uint64_t>(side_) * static_cast<std::uint64_t>(side_);
    return ElephantsAtMaximumBelow(side_, pieces, cell);
  }

  // The run's boards as the count gives them, where it reaches. Kinds counted by rows are
  // counted by the transfer that counts their prefixes: where that gave up, only a small target
  // is counted (trying the transfer again would take as long, to give up again).
  std::optional<mpz_class> RunCount(int threads) const {
    const Case puzzle{&kind_, side_, target_};
    if (kind_.count == CountKind::Rows && kind_.prefixCount == PrefixCount::Rows && !completions_) {
      return CountSmallTarget(puzzle);
    }
    return CountExactly(puzzle, nullptr, threads);
  }

  Filler At(const Node& node) const {
    Filler filler({&kind_, side_, target_});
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
  std::optional<long double> Walk(const Mirrored& key, std::uint64_t& cells,
                                  std::uint64_t round = 0) const {
    const auto left = static_cast<std::uint64_t>(side_ - key.cell / side_);
    const std::uint64_t row = QueenStepCells + static_cast<std::uint64_t>(side_) * QueenRowCells;
    const std::uint64_t walks =
        std::clamp(QueenWalkCells / (row * static_cast<std::uint64_t>(side_)),
                   key.cell <= side_ ? QueenFewestWalks : QueenFewestDeepWalks, QueenMostWalks);
    cells += walks * left * row;
    return walk::QueensBelow(side_, target_, key.pieces, key.cell, walks,
                             Mix(Seed(key.pieces, key.cell) ^ round));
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
    if (CountsEveryPrefix()) {
      std::uint64_t cells = 0;
      Exact(size, Below(filler.Pieces(), filler.Cell(), cells));
      return cells;
    }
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
    } else if (const std::optional<long double> units = Units(node, 0, cells)) {
      estimate = *units;
    } else {
      size.unsized = true; // no walk of the kind's own estimates it: the boards counted so far
    }
    size.exact = false;
    size.estimate = std::max(estimate, ToLongDouble(size.count));
    return cells;
  }

  // Whether estimated prefixes are walked by the units of the kind's estimate.
  bool ByUnits() const { return units_; }

  // The boards below node by the units of the kind's estimate, by walks seeded from it and
  // round; adds the cells walked to cells. Nothing where the kind has no such units.
  std::optional<long double> Units(const Node& node, std::uint64_t round,
                                   std::uint64_t& cells) const {
    if (!units_) {
      return std::nullopt;
    }
    const std::optional<walk::BelowEstimate> below =
        walk::UnitsBelow({&kind_, side_, target_}, {node.pieces, node.cell, UnitWalkCells,
                                                    Mix(Seed(node.pieces, node.cell) ^ round)});
    if (!below) {
      return std::nullopt;
    }
    cells += below->cells;
    return below->boards;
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
        Mix(static_cast<std::uint64_t>(kind_.code) * 1'000'003U +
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

  const PieceRow& kind_;
  int side_;
  int target_;
  std::optional<RowCompletions> completions_; // exact counts below any prefix, where reached
  bool edge_;                                 // elephants at their maximum: counted on the edge
  bool bands_;                                // kings at their maximum
  bool units_;                                // estimated by the units of the kind's estimate
  std::optional<walk::KingsSample> shared_;   // past 16: every prefix sized by one sample
};

// Queens: the walks' estimates so far, by what they started from.
using Walked = std::map<Planner::Sizer::Mirrored, std::optional<long double>>;
struct Planner::Walks {
  Walked walked;
};

// Queens: the walks' estimate of each node that chosen picks (nothing for the others), walked on
// threads once for each start not in walked yet, by walks of round, and entered there; a prefix
// and its mirror share a start. Adds the cells walked to cells.
template <class Chosen>
std::vector<std::optional<long double>>
WalkStarts(const Planner::Sizer& planner, const std::vector<Node>& nodes, Chosen chosen,
           // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
           Walked& walked, std::uint64_t round, int threads, std::uint64_t& cells) {
  std::vector<Walked::iterator> starts(nodes.size(), walked.end());
  std::vector<Walked::iterator> fresh;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (chosen(nodes[i])) {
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
      fresh[i]->second = planner.Walk(fresh[i]->first, steps, round);
    }
    return steps;
  });
  std::vector<std::optional<long double>> rows(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (starts[i] != walked.end()) {
      rows[i] = starts[i]->second;
    }
  }
  return rows;
}

Planner::Planner(const Case& puzzle)
    : sizer_(std::make_unique<Sizer>(puzzle)), walked_(std::make_unique<Walks>()) {}

Planner::~Planner() = default;

std::uint64_t Planner::Setup() const { return sizer_->Setup(); }
bool Planner::CountsEveryPrefix() const { return sizer_->CountsEveryPrefix(); }
bool Planner::CountsBelowSome() const { return sizer_->CountsBelowSome(); }
bool Planner::Rows() const { return sizer_->Rows(); }
std::optional<mpz_class> Planner::RunCount(int threads) const { return sizer_->RunCount(threads); }
mpz_class Planner::Below(const Placement& pieces, int cell, std::uint64_t& cells) const {
  return sizer_->Below(pieces, cell, cells);
}

std::uint64_t Planner::SizeAll(std::vector<Node>& nodes, int threads) {
  const Sizer& planner = *sizer_;
  std::uint64_t cells = 0;
  const std::vector<std::optional<long double>> rows =
      planner.Rows() ? WalkStarts(
                           planner, nodes, [](const Node& node) { return !node.sized; },
                           walked_->walked, 0, threads, cells)
                     : std::vector<std::optional<long double>>(nodes.size());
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

std::uint64_t Planner::Resize(std::vector<Node>& nodes, int threads) const {
  const Sizer& planner = *sizer_;
  if (planner.ByUnits()) {
    return CellsOnThreads(threads, [&](int first) {
      std::uint64_t cells = 0;
      for (std::size_t i = static_cast<std::size_t>(first); i < nodes.size();
           i += static_cast<std::size_t>(threads)) {
        PrefixSize& size = nodes[i].size;
        const std::optional<long double> units = size.exact || nodes[i].whole
                                                     ? std::nullopt
                                                     : planner.Units(nodes[i], ResizeRound, cells);
        if (units) {
          size.estimate = std::max(*units, ToLongDouble(size.count));
        }
      }
      return cells;
    });
  }
  if (!planner.Rows()) {
    return 0;
  }
  // Walks of their own, once for each start of an estimated prefix.
  Walked fresh;
  std::uint64_t cells = 0;
  const std::vector<std::optional<long double>> rows = WalkStarts(
      planner, nodes, [](const Node& node) { return !node.size.exact; }, fresh, ResizeRound,
      threads, cells);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    PrefixSize& size = nodes[i].size;
    if (!size.exact) {
      size.estimate = std::max(rows[i].value_or(0), ToLongDouble(size.count));
    }
  }
  return cells;
}

std::vector<std::vector<Node>>
Planner::SplitAll(const std::vector<Node>& nodes,
                  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
                  const std::vector<bool>& split, long double limit, int threads,
                  std::uint64_t& cells) const {
  const Sizer& planner = *sizer_;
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

long double Total(const std::vector<Node>& nodes) {
  long double total = 0;
  for (const Node& node : nodes) {
    total += node.size.estimate;
  }
  return total;
}

} // namespace plan
