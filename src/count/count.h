// Exact counts of a run's boards without walking them, one method a kind (see CountKind).
#pragma once

#include <atomic>
#include <gmpxx.h>
#include <memory>
#include <optional>
#include <vector>

#include "rules/case.h"
#include "rules/rules.h"

// The threads a count or estimate runs on where its caller names none.
inline constexpr int CountThreads = 2;

// The number of boards of the puzzle's side with exactly its target of pieces of its kind, none
// attacked, as the search would hand them over (a target of 0: the empty board alone; a negative
// one or a side of 0 or below with pieces: none). Nothing when the kind's method does not reach
// this side and target within about a second; the caller then walks the boards. stop, when given,
// ends the count within a few milliseconds once set, with nothing. A method that divides its work
// shares it among threads.
std::optional<mpz_class> CountExactly(const Case& puzzle, const std::atomic<bool>* stop = nullptr,
                                      int threads = CountThreads);

// The methods, for side >= 1 and 1 <= target <= the kind's maximum.

// Rooks: choose the rows and the columns, then match them, C(side, target)^2 * target!.
mpz_class CountRooks(int side, int target);

// Rooks whose cells before cell hold exactly pieces (ascending cells, none attacking another):
// C(rows, k) C(columns, k) k! ways for the k rooks still missing on the free rows below the
// prefix's last row and its free columns, the free cells left in that row taken or not.
mpz_class RooksBelow(int side, int target, const std::vector<int>& pieces, int cell);

// Elephants: each colour's board of (rising, falling) diagonals is a Ferrers board; its rook
// numbers, the two colours convolved.
mpz_class CountElephants(int side, int target);

// Elephants at their maximum, 2 side - 2: the boards whose cells before cell hold exactly
// pieces (ascending cells, none attacking another), counted on the edge of the board, where
// every such board keeps its elephants.
mpz_class ElephantsAtMaximumBelow(int side, const std::vector<int>& pieces, int cell);

// Kinds that attack only cells a few rows away (kings, horses): a transfer over the last rows
// a step reaches, each state carrying its counts by pieces placed. Nothing when those rows
// take more than 16 cells (kings past 16, horses past 8), or once stop is set.
std::optional<mpz_class> CountByRows(const Case& puzzle, const std::atomic<bool>* stop);

// Queens at the maximum: one board of each set of images under the square's eight symmetries,
// weighted by the size of the set, the work shared by threads. Nothing below the maximum,
// past side 16, or once stop is set.
std::optional<mpz_class> CountQueensAtMaximum(int side, int target, const std::atomic<bool>* stop,
                                              int threads);

// Any kind, targets 1 to 3, sides up to 64: inclusion and exclusion over the attack graph (its
// cells, attacking pairs, pairs of attacks sharing a cell, attacking triangles). Nothing for
// other targets.
std::optional<mpz_class> CountSmallTarget(const Case& puzzle);

// Counts by number of pieces (index 0 to maxPieces) of the boards of width columns and height
// rows with pieces of kind, none attacked; the transfer behind CountByRows, for any
// height. Nothing when the rows a step reaches take more than 16 cells, for kinds that attack
// along lines, or once stop is set.
std::optional<std::vector<mpz_class>> CountsByPieces(const PieceRow& kind, int width, int height,
                                                     int maxPieces,
                                                     const std::atomic<bool>* stop = nullptr);

// The boards that complete a prefix of the board (its first cells fixed, in the order of
// board indices) for kinds that attack only cells a few rows away: the transfer over rows run
// from the last row up, kept for every row, so that each prefix costs one pass over its row.
class RowCompletions {
public:
  // Nothing where CountsByPieces reaches nothing.
  static std::optional<RowCompletions> Make(const Case& puzzle);
  // The boards with target pieces whose cells before cell hold exactly pieces (ascending
  // cells, none attacking another); work, when given, takes what the count took: the ways to
  // fill the row the prefix ends in that it tried (1 at the start of a row).
  mpz_class Below(const std::vector<int>& pieces, int cell, std::size_t* work = nullptr) const;

  class Table;

private:
  std::shared_ptr<const Table> table_;
};
