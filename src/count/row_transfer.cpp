#include <algorithm>
#include <cstdint>
#include <vector>

#include "count/count.h"

namespace {

// The rows a step can reach take at most this many cells, so that a state is an index.
constexpr int StateBits = 16;

__extension__ using Wide = unsigned __int128;

// Adds addend to sum; false when the sum does not fit (the counts are then redone in GMP).
bool AddTo(Wide& sum, const Wide& addend) { return !__builtin_add_overflow(sum, addend, &sum); }
bool AddTo(mpz_class& sum, const mpz_class& addend) {
  sum += addend;
  return true;
}
mpz_class ToMpz(const Wide& value) {
  constexpr int Half = 64;
  mpz_class high(static_cast<unsigned long>(value >> Half));
  mpz_class low(static_cast<unsigned long>(static_cast<std::uint64_t>(value)));
  return (high << Half) + low;
}
mpz_class ToMpz(const mpz_class& value) { return value; }

// A row of width cells as a mask, bit y for column y, and what the kind's steps do to it.
class RowRules {
public:
  RowRules(const AttackSet& attacks, int width) : width_(width) {
    for (int i = 0; i < attacks.count; ++i) {
      reach_ = std::max(reach_, std::abs(attacks.steps[i].dx));
    }
    byDistance_.assign(static_cast<std::size_t>(reach_) + 1, {});
    for (int i = 0; i < attacks.count; ++i) {
      const Step step = attacks.steps[i];
      byDistance_[static_cast<std::size_t>(std::abs(step.dx))].push_back(step.dy);
    }
  }
  int width() const { return width_; }
  int reach() const { return reach_; }
  std::uint32_t full() const { return (1U << width_) - 1; }
  // The cells of a row that pieces in a row distance rows away attack (0: the same row).
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  std::uint32_t Attacked(std::uint32_t pieces, int distance) const {
    std::uint32_t attacked = 0;
    for (const int shift : byDistance_[static_cast<std::size_t>(distance)]) {
      attacked |= shift >= 0 ? pieces << shift : pieces >> -shift;
    }
    return attacked & full();
  }
  // The cells of the next row that the last reach rows (state, the latest in the low bits)
  // attack.
  std::uint32_t AttackedBelow(std::uint32_t state) const {
    std::uint32_t attacked = 0;
    for (int distance = 1; distance <= reach_; ++distance) {
      attacked |= Attacked((state >> (width_ * (distance - 1))) & full(), distance);
    }
    return attacked;
  }

private:
  int width_;
  int reach_ = 0;
  std::vector<std::vector<int>> byDistance_;
};

// The states after some rows (the last reach rows as a mask), each with its counts by pieces.
template <class Number> struct Layer {
  std::vector<std::uint32_t> states;
  std::vector<Number> counts; // length a state, one after the other
  std::vector<int> index;     // a state's place in states, -1 for none
};

// Counts by pieces over the rows. Returns false when a count does not fit in Number.
template <class Number> class Transfer {
public:
  Transfer(const RowRules& rules, int maxPieces, const std::atomic<bool>* stop)
      : rules_(rules), stop_(stop), length_(static_cast<std::size_t>(maxPieces) + 1),
        stateMask_((1U << (rules.width() * rules.reach())) - 1) {
    for (std::uint32_t set = 0; set <= rules.full(); ++set) {
      if ((rules.Attacked(set, 0) & set) == 0) {
        rowSets_.push_back(set);
      }
    }
  }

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
      const std::uint32_t after = ((state << rules_.width()) | set) & stateMask_;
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

  const RowRules& rules_;
  const std::atomic<bool>* stop_;
  const std::size_t length_;
  const std::uint32_t stateMask_;
  std::vector<std::uint32_t> rowSets_; // the masks a row can hold on its own
};

} // namespace

std::optional<std::vector<mpz_class>> CountsByPieces(const PieceRow& row, int width, int height,
                                                     int maxPieces, const std::atomic<bool>* stop) {
  if (row.attacks.lines || width < 1 || height < 0 || maxPieces < 0) {
    return std::nullopt;
  }
  const RowRules rules(row.attacks, width);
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

std::optional<mpz_class> CountByRows(const PieceRow& row, int side, int target,
                                     const std::atomic<bool>* stop) {
  const std::optional<std::vector<mpz_class>> counts =
      CountsByPieces(row, side, side, target, stop);
  if (!counts) {
    return std::nullopt;
  }
  return (*counts)[static_cast<std::size_t>(target)];
}
