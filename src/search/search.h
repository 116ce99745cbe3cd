// The search: every board of a case, pieces of its kind none of which attacks another.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

#include "board/board.h"
#include "rules/case.h"
#include "rules/rules.h"
#include "search/range.h"

// What a walk posts of itself every 65,536 steps, for a status on another thread: its steps
// so far, and the row walk its path (the column of each row's piece, -1 for none, and the step
// at which it entered each row's node, the root's first).
struct SearchWatch {
  std::atomic<std::uint64_t> steps{0};
  std::atomic<std::uint64_t> earlier{0}; // the steps of walks on the thread before this one
  std::mutex mutex;                      // guards the path
  std::vector<int> columns;
  std::vector<std::uint64_t> entered;
};

// A walk never asked to stop.
inline const std::atomic<bool> NeverStop{false};

// What a walk keeps to besides its range: a flag another thread may set to end it at its next
// step, as though the visitor had returned false; the most steps it takes before it ends as
// though stopped, so that a walk cut short is cut at the same board on any machine; and the
// watch it posts to, if any.
struct SearchLimits {
  const std::atomic<bool>* stop = &NeverStop;
  std::uint64_t allowance = std::numeric_limits<std::uint64_t>::max();
  SearchWatch* watch = nullptr;
};

// An allowance of steps for kind's own walk worth about as much time as steps steps of the
// others (a step of the diagonal walk, which matches the diagonals anew, costs about 24).
inline std::uint64_t AllowanceFor(const PieceRow& kind, std::uint64_t steps) {
  return steps / static_cast<std::uint64_t>(kind.stepCost);
}

// Sees each board a walk finds, as cells of the case's side; false ends the walk.
using BoardVisitor = std::function<bool(const Board& board)>;

// Knuth's estimate of the steps the row walk takes below the node where rows 0 to
// columns.size() - 1 hold the pieces of columns (-1: none), on the puzzle's board (a kind of the
// row walk): the mean over probes of random descents, each
// the sum over its depths of the product of the branchings passed. Needs no board and no
// global: it runs beside the walk.
long double RowBranchSteps(const Case& puzzle, const std::vector<int>& columns, int probes,
                           std::uint64_t seed);

// Hands each board of the case that lies in range to visit, in increasing board index. The walk
// descends along range.from's cells and starts there, without visiting the boards before it; it
// ends at the first board at or after range.to. A target of 0 selects the empty board alone, a
// negative one nothing; a side of 0 or below has one board, the empty one. Returns false when
// visit returned false or the limits ended the walk, true when the range is done. Adds the
// steps the walk takes to *visited when it is given. Touches nothing but its arguments: walks
// on threads side by side need nothing more.
bool Walk(const Case& puzzle, const BoardRange& range, const SearchLimits& limits,
          const BoardVisitor& visit, std::uint64_t* visited = nullptr);

// A walk of Walk's kind, which a caller may swap for another (its tests do).
using WalkFunction = bool (*)(const Case& puzzle, const BoardRange& range,
                              const SearchLimits& limits, const BoardVisitor& visit,
                              std::uint64_t* visited);

// Walk with a walk of the caller's choice instead of the kind's own; it must suit the kind
// (Rows: it attacks along its row; Diagonals: along the diagonals alone; Matching: every
// attack joins cells of two colours).
bool WalkWith(WalkKind walk, const Case& puzzle, const BoardRange& range,
              const SearchLimits& limits, const BoardVisitor& visit,
              std::uint64_t* visited = nullptr);

// The row walk (for a kind of the row walk) over range, cut at row rows: hands each node it
// enters there after the one that holds range.from, the pieces of the rows above on the board
// handed over, to visit in increasing board index, and each board of the range it completes
// above that row as well; it ends at range.to. Between two prefixes handed over lie no boards
// but those that share the first one's rows; so range.from, the prefixes and range.to cut the
// range into pieces that can be walked apart. Returns false when visit did, or at range.to.
bool RowPrefixes(const Case& puzzle, int rows, const BoardRange& range, const BoardVisitor& visit);
