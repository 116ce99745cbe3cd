#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "base/binomial.h"
#include "estimate/block_bound.h"

namespace {

using Polynomial = std::vector<mpz_class>;

// The farthest a step of the set goes along a row or a column: the empty lines that keep two
// blocks apart (kings 1, horses 2).
int Reach(const AttackSet& attacks) {
  int reach = 0;
  for (int i = 0; i < attacks.count; ++i) {
    reach = std::max({reach, std::abs(attacks.steps[i].dx), std::abs(attacks.steps[i].dy)});
  }
  return reach;
}

// Block widths along one side, apart by gap empty lines. Kings (gap 1): every width odd but the
// last, which is even; a block of width w then takes (w + 1) / 2 kings a row pair, and the
// widths sum to side - (blocks - 1), so the blocks keep the board's side / 2 a row pair and with
// it the maximum. Horses (gap 2): widths as even as they come.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::vector<int> Widths(int side, int widest, int gap) {
  int blocks = 1;
  const bool kings = gap == 1;
  const int widestOdd = widest % 2 == 1 ? widest : widest - 1;
  const int widestEven = widest - widest % 2;
  auto reach = [&](int count) {
    return kings ? (count - 1) * widestOdd + widestEven : count * widest;
  };
  while (reach(blocks) < side - gap * (blocks - 1)) {
    ++blocks;
  }
  const int cells = side - gap * (blocks - 1);
  std::vector<int> widths(blocks);
  if (!kings) {
    for (int i = 0; i < blocks; ++i) {
      widths[i] = cells / blocks + (i < cells % blocks ? 1 : 0);
    }
    return widths;
  }
  std::fill(widths.begin(), widths.end() - 1, 1);
  widths.back() = 0;
  int left = cells - (blocks - 1); // even, as side is
  while (left > 0) {
    for (int i = 0; i < blocks && left > 0; ++i) {
      const int cap = i + 1 == blocks ? widestEven : widestOdd;
      if (widths[i] + 2 <= cap) {
        widths[i] += 2;
        left -= 2;
      }
    }
  }
  return widths;
}

// The highest power with a coefficient other than zero, -1 for none.
int Degree(const Polynomial& polynomial) {
  for (auto i = static_cast<int>(polynomial.size()) - 1; i >= 0; --i) {
    if (polynomial[i] != 0) {
      return i;
    }
  }
  return -1;
}

// Both colours' boards, for a kind whose every step changes colour: then any target of one
// colour's cells is a board. 0 for other kinds.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
mpz_class OneColour(const AttackSet& set, int side, int target) {
  for (int i = 0; i < set.count; ++i) {
    if ((set.steps[i].dx + set.steps[i].dy) % 2 == 0) {
      return 0;
    }
  }
  return 2 * Binomial(static_cast<long>(side) * side / 2, target);
}

// The coefficient of x^target in the product of the blocks' polynomials, keeping at each step
// only the powers from which target is still in reach.
mpz_class Coefficient(const std::vector<const Polynomial*>& blocks, int target) {
  std::vector<int> rest(blocks.size() + 1, 0);
  for (auto i = static_cast<int>(blocks.size()) - 1; i >= 0; --i) {
    rest[i] = rest[i + 1] + static_cast<int>(blocks[i]->size()) - 1;
  }
  if (rest[0] < target) {
    return 0;
  }
  Polynomial product{1};
  for (std::size_t index = 0; index < blocks.size(); ++index) {
    const Polynomial& block = *blocks[index];
    const int top = std::min<int>(target, static_cast<int>(product.size() + block.size()) - 2);
    const int lowest = std::max(0, target - rest[index + 1]);
    Polynomial next(top + 1);
    for (int i = 0; i < static_cast<int>(product.size()); ++i) {
      const int first = std::max(0, lowest - i);
      const int last = std::min(static_cast<int>(block.size()) - 1, top - i);
      for (int j = first; j <= last && product[i] != 0; ++j) {
        mpz_addmul(next[i + j].get_mpz_t(), product[i].get_mpz_t(), block[j].get_mpz_t());
      }
    }
    product = std::move(next);
  }
  return target < static_cast<int>(product.size()) ? product[target] : 0;
}

} // namespace

mpz_class BlockLowerBound(const Case& puzzle, int widest, const BlockCounter& counter) {
  const PieceRow& kind = *puzzle.kind;
  const int side = puzzle.side;
  const int target = puzzle.target;
  if (kind.attacks.lines || side <= 0 || target <= 0) {
    return 0;
  }
  mpz_class oneColour = OneColour(kind.attacks, side, target);
  const std::vector<int> widths = Widths(side, widest, Reach(kind.attacks));
  std::map<std::pair<int, int>, Polynomial> counted;
  std::vector<const Polynomial*> blocks;
  for (const int height : widths) {
    for (const int width : widths) {
      auto [place, fresh] = counted.try_emplace({width, height}, Polynomial{1});
      if (fresh && width > 0 && height > 0) {
        std::optional<Polynomial> counts =
            counter(kind, width, height, std::min(target, width * height));
        if (!counts) {
          return oneColour;
        }
        place->second = std::move(*counts);
        place->second.resize(Degree(place->second) + 1);
      }
      blocks.push_back(&place->second);
    }
  }
  const mpz_class inBlocks = Coefficient(blocks, target);
  return inBlocks > oneColour ? inBlocks : oneColour;
}
