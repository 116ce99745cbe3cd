#include "search/search.h"

#include "search/range.h"

std::atomic<bool> SearchStop{false};

bool SearchWith(WalkKind walk, const PieceRow& row, const std::function<bool()>& emit,
                std::uint64_t* visited) {
  return SearchRangeWith(walk, row, BoardRange{}, emit, visited);
}

bool Search(const PieceRow& row, const std::function<bool()>& emit, std::uint64_t* visited) {
  return SearchWith(row.walk, row, emit, visited);
}
