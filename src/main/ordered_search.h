// The search on several threads, its boards handed to the writer in the order of board indices.
#pragma once

#include <vector>

#include "board/board.h"
#include "file/block_writer.h"
#include "rules/rules.h"
#include "search/range.h"
#include "search/search.h"

// Whether puzzle, searched by search, searches on threads side by side: the row walk's kinds,
// where the search may set the pace; the others keep pace with their file on one.
inline bool SearchesSideBySide(const Case& puzzle, WalkFunction search, int threads) {
  return threads > 1 && puzzle.kind->walk == WalkKind::Rows && search == &Walk &&
         puzzle.side >= 1 && puzzle.target >= 1;
}

// Searches range of puzzle (a kind of the row walk, side and target 1 or more) on as many threads
// as watches has, side by side, and hands every board's block to writer in the order of board
// indices, so that the file is byte for byte a single search's of range. The range is cut into
// pieces at the row walk's nodes of one row (RowPrefixes), searched by the threads a piece at a
// time; a piece's blocks wait, a bounded amount, until every piece before it is handed over. Each
// thread's walk posts its steps to its watch. prefixRows, when above 0, fixes the rows of the
// prefixes that cut the order (else a rule of the side). False when the writer failed, and the rest
// was left.
bool OrderedSearch(const Case& puzzle, const BoardRange& range, std::vector<SearchWatch>& watches,
                   BlockWriter& writer, int prefixRows = 0);

// Whether range of that run holds a board, searched as OrderedSearch cuts it, on threads
// threads; the first board any thread finds calls the others off.
bool BoardInRange(const Case& puzzle, const BoardRange& range, int threads, int prefixRows = 0);
