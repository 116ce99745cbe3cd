#include <cstdint>
#include <vector>

#include "base/binomial.h"
#include "count/count.h"
#include "rules/attack_graph.h"

namespace {

using Word = std::uint64_t;
constexpr int WordBits = 64;

// The attack graph of a board of side cells a row: each cell's attacked cells as a bit row.
class AttackBits {
public:
  explicit AttackBits(const AttackGraph& graph)
      : cells_(graph.cells()), words_((cells_ + WordBits - 1) / WordBits),
        bits_(static_cast<std::size_t>(cells_) * static_cast<std::size_t>(words_)) {
    for (int from = 0; from < cells_; ++from) {
      Word* row = Row(from);
      for (const int* next = graph.begin(from); next != graph.end(from); ++next) {
        row[*next / WordBits] |= Word{1} << (*next % WordBits);
      }
    }
  }
  int cells() const { return cells_; }
  int words() const { return words_; }
  const Word* Row(int cell) const { return &bits_[static_cast<std::size_t>(cell) * words_]; }

private:
  Word* Row(int cell) { return &bits_[static_cast<std::size_t>(cell) * words_]; }

  int cells_;
  int words_;
  std::vector<Word> bits_;
};

} // namespace

std::optional<mpz_class> CountSmallTarget(const Case& puzzle) {
  const PieceRow& kind = *puzzle.kind;
  const int side = puzzle.side;
  const int target = puzzle.target;
  constexpr int Largest = 3;
  if (target < 1 || target > Largest || side < 1 || side > WordBits) {
    return std::nullopt;
  }
  const AttackBits graph(AttackGraph(kind.attacks, side));
  const long cells = graph.cells();
  // Pairs: all less the attacking ones. Triples: all, less those with an attack (each attack
  // with any third cell), plus those counted twice (two attacks sharing a cell), less those
  // counted once too often (three attacks, a triangle).
  mpz_class attacks = 0;
  mpz_class sharing = 0;
  mpz_class triangles = 0;
  for (int cell = 0; cell < cells; ++cell) {
    const Word* near = graph.Row(cell);
    long degree = 0;
    for (int word = 0; word < graph.words(); ++word) {
      degree += __builtin_popcountll(near[word]);
    }
    attacks += degree;
    sharing += Binomial(degree, 2);
    if (target < Largest) {
      continue;
    }
    // Each triangle once from each of its three edges, from the edge's lower cell.
    long common = 0;
    for (int word = 0; word < graph.words(); ++word) {
      for (Word rest = near[word]; rest != 0; rest &= rest - 1) {
        const int other = word * WordBits + __builtin_ctzll(rest);
        if (other < cell) {
          continue;
        }
        const Word* otherRow = graph.Row(other);
        for (int i = 0; i < graph.words(); ++i) {
          common += __builtin_popcountll(near[i] & otherRow[i]);
        }
      }
    }
    triangles += common;
  }
  attacks /= 2;
  triangles /= 3;
  switch (target) {
  case 1:
    return mpz_class(cells);
  case 2:
    return Binomial(cells, 2) - attacks;
  default:
    return Binomial(cells, 3) - attacks * (cells - 2) + sharing - triangles;
  }
}
