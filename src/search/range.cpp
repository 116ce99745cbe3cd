#include "search/range.h"

#include <algorithm>

#include "search/range_ends.h"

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

Placement PlacementOf(const Board& board) {
  Placement placement;
  const int side = static_cast<int>(board.size());
  for (int x = 0; x < side; ++x) {
    for (int y = 0; y < side; ++y) {
      if (board[x][y] == 1) {
        placement.push_back(x * side + y);
      }
    }
  }
  return placement;
}

namespace {

// By cell of a board of cells cells, the first cell of placement from there on.
std::vector<int> NextCells(const std::optional<Placement>& placement, int cells) {
  std::vector<int> next;
  if (!placement) {
    return next;
  }
  std::vector<char> holds(static_cast<std::size_t>(cells), 0);
  for (const int cell : *placement) {
    holds[static_cast<std::size_t>(cell)] = 1;
  }
  next.assign(static_cast<std::size_t>(cells) + 1, cells);
  for (int cell = cells - 1; cell >= 0; --cell) {
    next[cell] = holds[cell] != 0 ? cell : next[cell + 1];
  }
  return next;
}

enum class Order : std::uint8_t { Before, Same, After };

// The step's cells against a placement's, where the path agreed with it up to first; next
// receives the placement's first cell from last on when they are the same.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
Order CompareStep(const std::vector<int>& nextCell, int first, int last, const int* pieces,
                  int count, int& next) {
  int cell = nextCell[first];
  for (int i = 0; i < count; ++i) {
    if (cell != pieces[i]) {
      // The one with the earlier piece comes later.
      return cell < pieces[i] ? Order::Before : Order::After;
    }
    cell = nextCell[cell + 1];
  }
  next = cell;
  return cell < last ? Order::Before : Order::Same;
}

} // namespace

RangeEnds::RangeEnds(const BoardRange& range, int cells)
    : nextFrom_(NextCells(range.from, cells)), nextTo_(NextCells(range.to, cells)), cells_(cells),
      onFrom_(range.from && !range.from->empty()), onTo_(range.to.has_value()),
      ended_(range.to && range.to->empty()) {
  // An empty to comes before every board; the walk is not to start.
  onTo_ = onTo_ && !ended_;
}

RangeEnds::Next RangeEnds::Compare(int first, int last, const int* pieces, int count) {
  const int cells = cells_;
  int next = cells;
  if (onFrom_) {
    const Order order = CompareStep(nextFrom_, first, last, pieces, count, next);
    if (order == Order::Before) {
      return Next::Skip;
    }
    // A path that has taken all of from's cells is at or after it from here on.
    onFrom_ = order == Order::Same && next < cells;
  }
  if (onTo_) {
    const Order order = CompareStep(nextTo_, first, last, pieces, count, next);
    if (order == Order::After || (order == Order::Same && next == cells)) {
      ended_ = true;
      return Next::Stop;
    }
    onTo_ = order == Order::Same;
  }
  return Next::Go;
}
