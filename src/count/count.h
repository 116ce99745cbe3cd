// Exact counts of a run's boards without walking them, one method a kind (see CountKind).
#pragma once

#include <gmpxx.h>
#include <optional>
#include <vector>

#include "rules/rules.h"

// The number of boards of side with exactly target pieces of row's kind, none attacked, as the
// search would hand them over (a target of 0: the empty board alone; a negative one or a side
// of 0 or below with pieces: none). Nothing when the kind's method does not reach this side
// and target within about a second; the caller then walks the boards.
std::optional<mpz_class> CountExactly(const PieceRow& row, int side, int target);

// The methods, for side >= 1 and 1 <= target <= the kind's maximum.

// Rooks: choose the rows and the columns, then match them, C(side, target)^2 * target!.
mpz_class CountRooks(int side, int target);

// Elephants: each colour's board of (rising, falling) diagonals is a Ferrers board; its rook
// numbers, the two colours convolved.
mpz_class CountElephants(int side, int target);

// Kinds that attack only cells a few rows away (kings, horses): a transfer over the last rows
// a step reaches, each state carrying its counts by pieces placed. Nothing when those rows
// take more than 16 cells (kings past 16, horses past 8).
std::optional<mpz_class> CountByRows(const PieceRow& row, int side, int target);

// Queens at the maximum: one board of each set of images under the square's eight symmetries,
// weighted by the size of the set, the work shared by two threads. Nothing below the maximum
// or past side 16.
std::optional<mpz_class> CountQueensAtMaximum(int side, int target);

// Counts by number of pieces (index 0 to maxPieces) of the boards of width columns and height
// rows with pieces of row's kind, none attacked; the transfer behind CountByRows, for any
// height. Nothing when the rows a step reaches take more than 16 cells, or for kinds that
// attack along lines.
std::optional<std::vector<mpz_class>> CountsByPieces(const PieceRow& row, int width, int height,
                                                     int maxPieces);
