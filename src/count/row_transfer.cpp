#include <algorithm>
#include <cstdint>
#include <vector>

#include "count/completion_table.h"
#include "count/count.h"
#include "count/reach_table.h"
#include "count/row_rules.h"

namespace {

// The rows a step can reach take at most this many cells, so that a state is an index.
constexpr int StateBits = 16;

// The states after some rows (the last reach rows as a mask), each with its counts by pieces.
template <class Number> struct Layer {
  std::vector<std::uint32_t> states;
  std::vector<Number> counts; // length a state, one after the other
  std::vector<int> index;     // a state's place in states, -1 for none
};

// Counts by pieces over the rows. Returns false when a count does not fit in Number.
template <class Number> class Transfer {
public:
  Transfer(const RowRules<std::uint32_t>& rules, int maxPieces, const std::atomic<bool>* stop)
      : rules_(rules), stop_(stop), length_(static_cast<std::size_t>(maxPieces) + 1),
        stateMask_(rules.StateMask()), rowSets_(rules.RowSets()) {}

  // False when a count does not fit, or once stop is set.
  bool Run(int height, std::vector<mpz_class>& result) {
    Layer<Number> layer;
    layer.index.assign(std::size_t{stateMask_} + 1, -1);
    layer.states.push_back(0);
    layer.counts.assign(length_, Number(0));
    layer.counts[0] = Number(1);
    layer.index[0] = 0;
    for (int x = 0; x < height; ++x) {
      Layer<Number> next;
      next.index.assign(layer.index.size(), -1);
      for (std::size_t place = 0; place < layer.states.size(); ++place) {
        if (Stopped() || !AddRow(layer.states[place], &layer.counts[place * length_], next)) {
          return false;
        }
      }
      layer = std::move(next);
    }
    result.assign(length_, 0);
    for (std::size_t place = 0; place < layer.states.size(); ++place) {
      for (std::size_t pieces = 0; pieces < length_; ++pieces) {
        result[pieces] += ToMpz(layer.counts[place * length_ + pieces]);
      }
    }
    return true;
  }

  bool Stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

private:
  // Adds the counts of state, followed by each row that fits below it, to next.
  bool AddRow(std::uint32_t state, const Number* from, Layer<Number>& next) {
    std::size_t top = length_;
    while (top > 0 && from[top - 1] == Number(0)) {
      --top;
    }
    const std::uint32_t attacked = rules_.AttackedBelow(state);
    for (const std::uint32_t set : rowSets_) {
      const auto pieces = static_cast<std::size_t>(__builtin_popcount(set));
      if ((set & attacked) != 0 || pieces >= length_ || top == 0) {
        continue;
      }
      const std::uint32_t after = rules_.Next(state, set);
      int& place = next.index[after];
      if (place < 0) {
        place = static_cast<int>(next.states.size());
        next.states.push_back(after);
        next.counts.resize(next.counts.size() + length_, Number(0));
      }
      Number* into = &next.counts[static_cast<std::size_t>(place) * length_];
      for (std::size_t held = 0; held < top && held + pieces < length_; ++held) {
        if (!AddTo(into[held + pieces], from[held])) {
          return false;
        }
      }
    }
    return true;
  }

  const RowRules<std::uint32_t>& rules_;
  const std::atomic<bool>* stop_;
  const std::size_t length_;
  const std::uint32_t stateMask_;
  std::vector<std::uint32_t> rowSets_; // the masks a row can hold on its own
};

} // namespace

std::optional<std::vector<mpz_class>> CountsByPieces(const PieceRow& kind, int width, int height,
                                                     int maxPieces, const std::atomic<bool>* stop) {
  if (kind.attacks.lines || width < 1 || height < 0 || maxPieces < 0) {
    return std::nullopt;
  }
  const RowRules<std::uint32_t> rules(kind.attacks, width);
  if (width * rules.reach() > StateBits) {
    return std::nullopt;
  }
  std::vector<mpz_class> result;
  Transfer<Wide> narrow(rules, maxPieces, stop);
  if (!narrow.Run(height, result) &&
      (narrow.Stopped() || !Transfer<mpz_class>(rules, maxPieces, stop).Run(height, result))) {
    return std::nullopt;
  }
  return result;
}

std::optional<mpz_class> CountByRows(const Case& puzzle, const std::atomic<bool>* stop) {
  const PieceRow& kind = *puzzle.kind;
  const int side = puzzle.side;
  const int target = puzzle.target;
  const std::optional<std::vector<mpz_class>> counts =
      CountsByPieces(kind, side, side, target, stop);
  if (!counts) {
    const std::shared_ptr<const RowCompletions::Table> reach = ReachCompletions(puzzle, stop);
    if (reach == nullptr) {
      return std::nullopt;
    }
    return reach->Below({}, 0);
  }
  return (*counts)[static_cast<std::size_t>(target)];
}

namespace {

// For each row x, each state of the rows just above it (the last reach rows, as in the
// transfer) that some board holds, the boards of rows x and below by pieces.
template <class Number> class CompletionTable : public RowCompletions::Table {
public:
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  CompletionTable(const AttackSet& attacks, int side, int target)
      : rules_(attacks, side), side_(side), target_(target),
        length_(static_cast<std::size_t>(target) + 1), stateMask_(rules_.StateMask()),
        rowSets_(rules_.RowSets()) {
    // The sets in the order of their first cells, so that those a prefix fixes the first cells
    // of lie side by side.
    std::sort(rowSets_.begin(), rowSets_.end(), [this](std::uint32_t one, std::uint32_t other) {
      return Leading(one) < Leading(other);
    });
    leading_.reserve(rowSets_.size());
    for (const std::uint32_t set : rowSets_) {
      leading_.push_back(Leading(set));
    }
  }

  // False when a count does not fit in Number.
  bool Build() {
    Survey();
    return Count();
  }

  // The states some board holds above each row, from the top down.
  void Survey() {
    layers_.resize(static_cast<std::size_t>(side_) + 1);
    layers_[0].index.assign(std::size_t{stateMask_} + 1, -1);
    layers_[0].states.push_back(0);
    layers_[0].index[0] = 0;
    for (int x = 0; x < side_; ++x) {
      const auto& above = layers_[static_cast<std::size_t>(x)];
      auto& below = layers_[static_cast<std::size_t>(x) + 1];
      below.index.assign(std::size_t{stateMask_} + 1, -1);
      for (const std::uint32_t state : above.states) {
        const std::uint32_t attacked = rules_.AttackedBelow(state);
        for (const std::uint32_t set : rowSets_) {
          const std::uint32_t after = rules_.Next(state, set);
          if ((set & attacked) == 0 && below.index[after] < 0) {
            below.index[after] = static_cast<int>(below.states.size());
            below.states.push_back(after);
          }
        }
      }
    }
  }

  // Their completions, from the bottom up: past the last row, the empty completion alone.
  // False when a count does not fit in Number.
  bool Count() {
    auto& last = layers_.back();
    last.counts.assign(last.states.size() * length_, Number(0));
    for (std::size_t place = 0; place < last.states.size(); ++place) {
      last.counts[place * length_] = Number(1);
    }
    for (int x = side_ - 1; x >= 0; --x) {
      auto& layer = layers_[static_cast<std::size_t>(x)];
      const auto& next = layers_[static_cast<std::size_t>(x) + 1];
      layer.counts.assign(layer.states.size() * length_, Number(0));
      for (std::size_t place = 0; place < layer.states.size(); ++place) {
        const std::uint32_t state = layer.states[place];
        const std::uint32_t attacked = rules_.AttackedBelow(state);
        Number* into = &layer.counts[place * length_];
        for (const std::uint32_t set : rowSets_) {
          if ((set & attacked) != 0) {
            continue;
          }
          const auto pieces = static_cast<std::size_t>(__builtin_popcount(set));
          const Number* from =
              &next.counts[static_cast<std::size_t>(next.index[rules_.Next(state, set)]) * length_];
          for (std::size_t held = 0; held + pieces < length_; ++held) {
            if (!AddTo(into[held + pieces], from[held])) {
              return false;
            }
          }
        }
      }
    }
    return true;
  }

  using RowCompletions::Table::Below;
  mpz_class Below(const std::vector<int>& pieces, int cell, std::size_t* work) const override {
    if (work != nullptr) {
      *work = 1;
    }
    const std::optional<PrefixEnd> end = EndOf(pieces, cell, side_, target_);
    if (!end) {
      return 0;
    }
    const auto need = static_cast<std::size_t>(target_) - pieces.size();
    const auto [x, y] = *end;
    const auto [state, fixed] = rules_.Split(pieces, x);
    const auto& layer = layers_[static_cast<std::size_t>(x)];
    const int place = layer.index[state];
    if (place < 0) {
      return 0;
    }
    if (y == 0) {
      return ToMpz(layer.counts[static_cast<std::size_t>(place) * length_ + need]);
    }
    // Row x's free cells from y on: each way to fill them, then the rows below. The sets whose
    // first y cells are fixed lie side by side.
    const std::uint32_t attacked = rules_.AttackedBelow(state);
    const std::uint32_t head = (1U << y) - 1;
    const auto first = std::lower_bound(leading_.begin(), leading_.end(), Leading(fixed));
    const auto last = std::lower_bound(first, leading_.end(),
                                       Leading(fixed) + (1U << static_cast<unsigned>(side_ - y)));
    if (work != nullptr) {
      *work = static_cast<std::size_t>(last - first) + 1;
    }
    const auto& next = layers_[static_cast<std::size_t>(x) + 1];
    mpz_class total = 0;
    for (auto at = first; at != last; ++at) {
      const std::uint32_t set = rowSets_[static_cast<std::size_t>(at - leading_.begin())];
      const auto count = static_cast<std::size_t>(__builtin_popcount(set & ~head));
      if ((set & attacked) != 0 || count > need) {
        continue;
      }
      total += ToMpz(
          next.counts[static_cast<std::size_t>(next.index[rules_.Next(state, set)]) * length_ +
                      need - count]);
    }
    return total;
  }

private:
  // A row's set with its first cell as the highest bit: sets that agree on their first cells
  // share the high bits.
  std::uint32_t Leading(std::uint32_t set) const {
    std::uint32_t leading = 0;
    for (int y = 0; y < side_; ++y) {
      leading = (leading << 1U) | ((set >> static_cast<unsigned>(y)) & 1U);
    }
    return leading;
  }

  RowRules<std::uint32_t> rules_;
  int side_;
  int target_;
  std::size_t length_;
  std::uint32_t stateMask_;
  std::vector<std::uint32_t> rowSets_; // in the order of their first cells
  std::vector<std::uint32_t> leading_; // each set's Leading, ascending
  std::vector<Layer<Number>> layers_;
};

} // namespace

std::optional<RowCompletions> RowCompletions::Make(const Case& puzzle) {
  const PieceRow& kind = *puzzle.kind;
  const int side = puzzle.side;
  const int target = puzzle.target;
  if (kind.attacks.lines || side < 1 || target < 0) {
    return std::nullopt;
  }
  RowCompletions completions;
  if (side * RowRules<std::uint32_t>(kind.attacks, side).reach() > StateBits) {
    completions.table_ = ReachCompletions(puzzle, nullptr);
    if (completions.table_ == nullptr) {
      return std::nullopt;
    }
    return completions;
  }
  auto narrow = std::make_shared<CompletionTable<Wide>>(kind.attacks, side, target);
  if (narrow->Build()) {
    completions.table_ = std::move(narrow);
    return completions;
  }
  auto wide = std::make_shared<CompletionTable<mpz_class>>(kind.attacks, side, target);
  wide->Build();
  completions.table_ = std::move(wide);
  return completions;
}

mpz_class RowCompletions::Below(const std::vector<int>& pieces, int cell, std::size_t* work) const {
  return table_->Below(pieces, cell, work);
}
