#include <algorithm>
#include <vector>

#include "count/count.h"

namespace {

// Rook numbers of one colour's board of diagonals: row k holds the ways to put k elephants on
// the cells of that colour, no two on one diagonal. Each rising diagonal x + y = d of the
// colour meets the falling diagonals x - y of its parity from -min(d, 2s-2-d) to
// min(d, 2s-2-d), so these runs are nested around 0: sorted by length they form a Ferrers
// board, where a column of height h offers h - k + 1 rows to the k-th rook.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::vector<mpz_class> ColourRookNumbers(int side, int parity) {
  std::vector<int> heights;
  for (int rising = parity; rising <= 2 * side - 2; rising += 2) {
    const int reach = std::min(rising, 2 * side - 2 - rising);
    heights.push_back(reach + 1);
  }
  std::sort(heights.begin(), heights.end());
  std::vector<mpz_class> rooks(heights.size() + 1, 0);
  rooks[0] = 1;
  for (std::size_t column = 0; column < heights.size(); ++column) {
    const int height = heights[column];
    for (std::size_t k = column + 1; k >= 1; --k) {
      const int rows = height - static_cast<int>(k) + 1;
      if (rows > 0) {
        rooks[k] += rooks[k - 1] * rows;
      }
    }
  }
  return rooks;
}

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
mpz_class CountElephants(int side, int target) {
  const std::vector<mpz_class> even = ColourRookNumbers(side, 0);
  const std::vector<mpz_class> odd = ColourRookNumbers(side, 1);
  mpz_class total = 0;
  for (std::size_t k = 0; k < even.size() && k <= static_cast<std::size_t>(target); ++k) {
    const std::size_t rest = static_cast<std::size_t>(target) - k;
    if (rest < odd.size()) {
      total += even[k] * odd[rest];
    }
  }
  return total;
}
