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
  int reach() const { return reach_; }
  std::uint32_t full() const { return (1U << width_) - 1; }
  // The cells of a row that pieces in a row distance rows away attack (0: the same row).
  std::uint32_t Attacked(std::uint32_t pieces, int distance) const {
    std::uint32_t attacked = 0;
    for (const int dy : byDistance_[static_cast<std::size_t>(distance)]) {
      attacked |= dy >= 0 ? pieces << dy : pieces >> -dy;
    }
    return attacked & full();
  }

private:
  int width_;
  int reach_ = 0;
  std::vector<std::vector<int>> byDistance_;
};

// Counts by pieces over the rows, the state being the last reach rows (the latest in the low
// bits). Returns false when a count does not fit in Number.
template <class Number>
bool Transfer(const RowRules& rules, int width, int height, int maxPieces,
              std::vector<mpz_class>& result) {
  const int reach = rules.reach();
  const std::uint32_t stateMask = (1U << (width * reach)) - 1;
  // The masks a row can hold on its own, with their pieces.
  std::vector<std::uint32_t> rowSets;
  for (std::uint32_t set = 0; set <= rules.full(); ++set) {
    if ((rules.Attacked(set, 0) & set) == 0) {
      rowSets.push_back(set);
    }
  }
  const auto length = static_cast<std::size_t>(maxPieces) + 1;
  std::vector<int> index(std::size_t{1} << (width * reach), -1);
  std::vector<std::uint32_t> states{0};
  std::vector<Number> counts(length, Number(0));
  counts[0] = Number(1);
  index[0] = 0;
  for (int x = 0; x < height; ++x) {
    std::vector<std::uint32_t> nextStates;
    std::vector<Number> next;
    std::vector<int> nextIndex(index.size(), -1);
    for (std::size_t s = 0; s < states.size(); ++s) {
      const std::uint32_t state = states[s];
      std::uint32_t attacked = 0;
      for (int d = 1; d <= reach; ++d) {
        attacked |= rules.Attacked((state >> (width * (d - 1))) & rules.full(), d);
      }
      const Number* from = &counts[s * length];
      std::size_t top = length;
      while (top > 0 && from[top - 1] == Number(0)) {
        --top;
      }
      if (top == 0) {
        continue;
      }
      for (const std::uint32_t set : rowSets) {
        if ((set & attacked) != 0) {
          continue;
        }
        const auto pieces = static_cast<std::size_t>(__builtin_popcount(set));
        if (pieces >= length) {
          continue;
        }
        const std::uint32_t target = ((state << width) | set) & stateMask;
        int& slot = nextIndex[target];
        if (slot < 0) {
          slot = static_cast<int>(nextStates.size());
          nextStates.push_back(target);
          next.resize(next.size() + length, Number(0));
        }
        Number* to = &next[static_cast<std::size_t>(slot) * length];
        for (std::size_t j = 0; j < top && j + pieces < length; ++j) {
          if (!AddTo(to[j + pieces], from[j])) {
            return false;
          }
        }
      }
    }
    states = std::move(nextStates);
    counts = std::move(next);
    index = std::move(nextIndex);
  }
  result.assign(length, 0);
  for (std::size_t s = 0; s < states.size(); ++s) {
    for (std::size_t j = 0; j < length; ++j) {
      const mpz_class value = ToMpz(counts[s * length + j]);
      result[j] += value;
    }
  }
  return true;
}

} // namespace

std::optional<std::vector<mpz_class>> CountsByPieces(const PieceRow& row, int width, int height,
                                                     int maxPieces) {
  if (row.attacks.lines || width < 1 || height < 0 || maxPieces < 0) {
    return std::nullopt;
  }
  const RowRules rules(row.attacks, width);
  if (width * rules.reach() > StateBits) {
    return std::nullopt;
  }
  std::vector<mpz_class> result;
  if (!Transfer<Wide>(rules, width, height, maxPieces, result)) {
    Transfer<mpz_class>(rules, width, height, maxPieces, result);
  }
  return result;
}

std::optional<mpz_class> CountByRows(const PieceRow& row, int side, int target) {
  const std::optional<std::vector<mpz_class>> counts = CountsByPieces(row, side, side, target);
  if (!counts) {
    return std::nullopt;
  }
  return (*counts)[static_cast<std::size_t>(target)];
}
