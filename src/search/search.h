// The search: every board of side M that holds exactly N pieces of one kind, none attacked.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

#include "rules/rules.h"

// Set from another thread to end a running search at its next step, as though emit had
// returned false; whoever sets it clears it before the next search.
extern std::atomic<bool> SearchStop;

// The most steps a search on this thread takes before it ends as though stopped, so that a walk
// cut short is cut at the same board on any machine; unlimited unless set, and whoever sets it
// sets it back. Defined here with its constant value, so that no thread-local wrapper stands
// between a walk and it.
inline thread_local std::uint64_t SearchAllowance = std::numeric_limits<std::uint64_t>::max();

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

// Where a walk on this thread posts; none unless set, and whoever sets it sets it back.
inline thread_local SearchWatch* SearchWatched = nullptr;

// An allowance of steps for row's own walk worth about as much time as steps steps of the
// others: a step of the diagonal walk, which matches the diagonals anew, costs about 24.
inline std::uint64_t AllowanceFor(const PieceRow& row, std::uint64_t steps) {
  constexpr std::uint64_t DiagonalStepCost = 24;
  return row.walk == WalkKind::Diagonals ? steps / DiagonalStepCost : steps;
}

// Hands each qualifying board, left in ChessBoard, to emit in increasing board index.
// A target of 0 selects the empty board alone, a negative one nothing; a side of 0 or
// below has one board, the empty one. Stops when emit returns false and returns false
// then. Adds the number of steps the walk takes to *visited when it is given.
bool Search(const PieceRow& row, const std::function<bool()>& emit,
            std::uint64_t* visited = nullptr);

// A search of Search's kind, which a caller may swap for another (its tests do).
using SearchFunction = bool (*)(const PieceRow& row, const std::function<bool()>& emit,
                                std::uint64_t* visited);

// Search with a walk of the caller's choice instead of the kind's own; the walk must suit the
// kind (Rows: it attacks along its row; Diagonals: along the diagonals alone; Matching: every
// attack joins cells of two colours).
bool SearchWith(WalkKind walk, const PieceRow& row, const std::function<bool()>& emit,
                std::uint64_t* visited = nullptr);

// Knuth's estimate of the steps the row walk takes below the node where rows 0 to
// columns.size() - 1 hold the pieces of columns (-1: none), on a board of side with target
// pieces of row's kind (a kind of the row walk): the mean over probes of random descents, each
// the sum over its depths of the product of the branchings passed. Needs no board and no
// global: it runs beside the walk.
long double RowBranchSteps(const PieceRow& row, int side, int target,
                           const std::vector<int>& columns, int probes, std::uint64_t seed);
