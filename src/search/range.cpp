#include "search/range.h"

#include <algorithm>

#include "board/board.h"

int ComparePlacements(const Placement& one, const Placement& other) {
  const std::size_t common = std::min(one.size(), other.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (one[i] != other[i]) {
      // The one with the earlier cell holds a piece where the other has none.
      return one[i] < other[i] ? 1 : -1;
    }
  }
  return one.size() == other.size() ? 0 : one.size() > other.size() ? 1 : -1;
}

std::optional<Placement> PlacementAfter(const Placement& board, int side) {
  // Adding one clears the trailing pieces and sets the last empty cell.
  int cell = side * side - 1;
  auto piece = board.rbegin();
  for (; piece != board.rend() && *piece == cell; ++piece) {
    --cell;
  }
  if (cell < 0) {
    return std::nullopt;
  }
  Placement after(board.begin(), board.begin() + (board.rend() - piece));
  after.push_back(cell);
  return after;
}

Placement CurrentPlacement() {
  Placement placement;
  for (int x = 0; x < M; ++x) {
    for (int y = 0; y < M; ++y) {
      if (ChessBoard[x][y] == 1) {
        placement.push_back(x * M + y);
      }
    }
  }
  return placement;
}

bool SearchRange(const PieceRow& row, const BoardRange& range, const std::function<bool()>& emit,
                 std::uint64_t* visited) {
  // Provisional: walks from the first board and drops the boards before range.from.
  bool ended = false;
  bool started = !range.from;
  const bool finished = Search(
      row,
      [&] {
        if (!started || range.to) {
          const Placement board = CurrentPlacement();
          if (!started && ComparePlacements(board, *range.from) >= 0) {
            started = true;
          }
          if (range.to && ComparePlacements(board, *range.to) >= 0) {
            ended = true;
            return false;
          }
        }
        return started ? emit() : true;
      },
      visited);
  return finished || ended;
}
