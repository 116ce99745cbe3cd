// Placement rules: each piece kind's attack set, attack test and validator, and the piece table.
#pragma once

#include <cstdint>

#include "board/board.h"

// Attack tests: (x, y) holds a piece; safe (1 or true) when no cell of the kind's
// attack set holds one. Lines are not blocked; only cells inside the board are read.
int CheckRook(int x, int y);
int CheckQueen(int x, int y);
int CheckElephant(int x, int y);
bool CheckKing(int x, int y);
bool CheckHorse(int x, int y);

// Validators: expect sum == 0; return (and leave in sum) the number of pieces when
// every piece is safe, 0 as soon as one is not.
int Rook();
int Queen();
int Elephant();
int King();
int Horse();

struct Step {
  int dx;
  int dy;
};

// A kind's attack set as data: single steps (king, horse) or lines that run to the edge.
struct AttackSet {
  const Step* steps;
  int count;
  bool lines;
};

// True when (x, y) lies on the board of side side.
inline bool Inside(int side, int x, int y) { return x >= 0 && x < side && y >= 0 && y < side; }

// Calls visit(cx, cy) for each cell of the attack set from (x, y) inside the board of side side,
// until visit returns false. Returns false when it was stopped that way.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
template <class Visit>
bool ForEachAttacked(const AttackSet& set, int side, int x, int y, Visit visit) {
  for (int i = 0; i < set.count; ++i) {
    const Step step = set.steps[i];
    for (int cx = x + step.dx, cy = y + step.dy; Inside(side, cx, cy);
         cx += step.dx, cy += step.dy) {
      if (!visit(cx, cy)) {
        return false;
      }
      if (!set.lines) {
        break;
      }
    }
  }
  return true;
}

// How the search walks the board for a kind. Cells: one cell after the other, for any attack
// set. Rows: a whole row at a time, for kinds that attack along their row (so a row holds one
// piece at most). Diagonals: one cell after the other with an exact count of what still fits,
// for kinds that attack along the two diagonals alone. Matching: one cell after the other
// with a count from a matching of the attack graph, for kinds whose every attack joins cells
// of two colours.
enum class WalkKind : std::uint8_t { Cells, Rows, Diagonals, Matching };

// How a kind's boards are counted exactly, without walking them. Rooks: a closed formula.
// Diagonals: rook numbers of each colour's board of diagonals, the colours convolved. Rows: a
// transfer over the last rows a step reaches, for kinds that attack nearby cells alone.
// Symmetry: the boards of the maximum with the mirror image and both cores.
enum class CountKind : std::uint8_t { Rooks, Diagonals, Rows, Symmetry };

// How a kind's boards are estimated where no exact count answers: by random walks a unit at a
// time. Rows: a row each. Queens: a row each, the tightest next. Diagonals: a falling diagonal
// each. Squares: a 2 x 2 square each (at the maximum, a band of them). JumpPairs: two cells a
// jump joins each.
enum class EstimateKind : std::uint8_t { Rows, Queens, Diagonals, Squares, JumpPairs };

// How the boards below a prefix (a board's first cells fixed, the rest open) are counted exactly,
// for resuming, checking and the parts' plan. Formula: a closed formula (rooks). Rows: the
// transfer over the rows a step reaches, where its states fit. EdgeAtMaximum: at the maximum
// only, along the board's edge, where every such board keeps its pieces. None: by walking the
// boards within an allowance alone.
enum class PrefixCount : std::uint8_t { Formula, Rows, EdgeAtMaximum, None };

// How the parts' plan estimates the boards below a prefix it cannot count. Rows: walks a row at
// a time (the count's walks for queens). BandsAtMaximum: at the maximum, one shared sample of
// walks over bands of 2 x 2 squares, the columns' turns counted below the prefix; below it, as
// Units. Units: walks over the units of the kind's estimate, kept to the cells past the prefix
// (none for rooks, whose formula counts every prefix).
enum class PrefixEstimate : std::uint8_t { Rows, BandsAtMaximum, Units };

// The blocks of a board whose counts, multiplied, bound a kind's count from below: counted
// whole up to side wholeUpTo, else cut into blocks at most widest wide, the rows a step
// reaches left empty between them. widest 0: no such bound (kinds whose lines reach across).
struct LowerBlocks {
  int widest;
  int wholeUpTo;
};

// One row of the piece table.
struct PieceRow {
  int code;                                   // the number the user types
  const char* name;                           // the program's name for the kind
  bool (*attackTest)(int x, int y);           // the kind's attack test, true for safe
  int (*validator)();                         // the kind's validator
  std::int64_t (*maximum)(std::int64_t size); // largest target the dialogue accepts
  AttackSet attacks;                          // the kind's attack set
  // Bounds for the search on what the cells still ahead can take. A partition splits a
  // board of side size into groups of cells (an id per group, below size * size), none of
  // which holds more than min(groupCapacity, its cells) pieces that leave each other alone.
  // Each kind has one partition and may have a second (nullptr when not).
  int (*group)(int size, int x, int y);
  int (*crossGroup)(int size, int x, int y);
  int groupCapacity;
  // Pieces on cells of different colours never attack each other (elephant only).
  bool colourBlind;
  WalkKind walk;                 // the walk that keeps pace with the file for this kind
  CountKind count;               // the exact count for this kind
  EstimateKind estimate;         // the walk that estimates the count for this kind
  LowerBlocks blocks;            // the lower bound beside the estimate
  PrefixCount prefixCount;       // the exact count below a prefix
  PrefixEstimate prefixEstimate; // the plan's estimate below a prefix it cannot count
  // What a step of the kind's walk costs against one of the others' (the diagonal walk matches
  // the diagonals anew at each), so that allowances of steps stand for about the same time.
  int stepCost;
};

// Returns the piece table's row for code, or nullptr when there is none.
const PieceRow* FindPiece(int code);
