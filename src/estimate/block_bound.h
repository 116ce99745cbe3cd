// A proven lower bound for kinds that attack nearby cells alone: the board cut into blocks.
#pragma once

#include <functional>
#include <gmpxx.h>
#include <optional>
#include <vector>

#include "rules/case.h"
#include "rules/rules.h"

// Counts by number of pieces (0 to maxPieces) of the boards of width by height; CountsByPieces.
using BlockCounter = std::function<std::optional<std::vector<mpz_class>>(
    const PieceRow& kind, int width, int height, int maxPieces)>;

// A lower bound for kinds that attack nearby cells alone (kings, horses; 0 for the others):
// the board cut into blocks no wider than widest, apart by strips the kind cannot jump, each
// block counted by counter; the boards with target pieces whose pieces stand in the blocks. For
// horses, at least the boards on one colour's cells. Where counter gives nothing (stopped, or
// out of its reach), the bound from the colours alone.
mpz_class BlockLowerBound(const Case& puzzle, int widest, const BlockCounter& counter);
