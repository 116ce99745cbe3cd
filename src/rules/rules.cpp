#include "rules/rules.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr Step KingSteps[] = {{1, 1}, {1, 0}, {1, -1}, {-1, -1}, {-1, 1}, {-1, 0}, {0, 1}, {0, -1}};
constexpr Step HorseJumps[] = {{1, 2}, {1, -2}, {-1, 2}, {-1, -2},
                               {2, 1}, {2, -1}, {-2, 1}, {-2, -1}};
constexpr Step RookLines[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr Step ElephantLines[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
constexpr Step QueenLines[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1},
                               {1, 0}, {-1, 0}, {0, 1},  {0, -1}};

constexpr AttackSet KingSet{KingSteps, std::size(KingSteps), false};
constexpr AttackSet HorseSet{HorseJumps, std::size(HorseJumps), false};
constexpr AttackSet RookSet{RookLines, std::size(RookLines), true};
constexpr AttackSet ElephantSet{ElephantLines, std::size(ElephantLines), true};
constexpr AttackSet QueenSet{QueenLines, std::size(QueenLines), true};

bool SetClear(const AttackSet& set, int x, int y) {
  return ForEachAttacked(set, x, y, [](int cx, int cy) { return ChessBoard[cx][cy] != 1; });
}

// The validator algorithm every kind shares: scan row by row, stop at the first unsafe piece.
int Validate(bool (*safe)(int x, int y)) {
  for (int x = 0; x < M; ++x) {
    for (int y = 0; y < M; ++y) {
      if (ChessBoard[x][y] == 1) {
        if (!safe(x, y)) {
          sum = 0;
          return sum;
        }
        ++sum;
      }
    }
  }
  return sum;
}

bool SafeQueen(int x, int y) { return CheckQueen(x, y) != 0; }
bool SafeRook(int x, int y) { return CheckRook(x, y) != 0; }
bool SafeElephant(int x, int y) { return CheckElephant(x, y) != 0; }

std::int64_t MaxLine(std::int64_t size) { return size; }
std::int64_t MaxKing(std::int64_t size) { return size * size / 4; }
std::int64_t MaxHorse(std::int64_t size) { return size * size / 2; }
std::int64_t MaxElephant(std::int64_t size) { return 2 * (size - 1); }

// Groups are named by their first cell. A row holds one rook or queen at most.
int RowGroup(int size, int x, int /*y*/) { return x * size; }
int ColumnGroup(int /*size*/, int /*x*/, int y) { return y; }

// A diagonal holds one elephant at most: falling ones are named by their top cell,
// rising ones by their top cell too.
int FallingGroup(int size, int x, int y) { return x >= y ? (x - y) * size : y - x; }
int RisingGroup(int size, int x, int y) {
  return x + y < size ? x + y : (x + y - (size - 1)) * size + size - 1;
}

// A 2 x 2 square holds one king at most.
int SquareGroup(int size, int x, int y) { return x / 2 * 2 * size + y / 2 * 2; }

// Horses hold one of each pair of cells a jump apart. A block of two rows by four columns is
// four such pairs, (0, c) with (1, (c + 2) % 4); a block of four rows by two columns likewise,
// (r, 0) with ((r + 2) % 4, 1). Named by the cell in the first row or column; cells that no whole
// block covers stand alone.
int PairInWideBlock(int size, int x, int y) {
  const int top = x / 2 * 2;
  const int left = y / 4 * 4;
  return x == top ? x * size + y : top * size + left + (y - left + 2) % 4;
}

int PairInTallBlock(int size, int x, int y) {
  const int top = x / 4 * 4;
  const int left = y / 2 * 2;
  return y == left ? x * size + y : (top + (x - top + 2) % 4) * size + left;
}

// On a side of 4k + 2 the blocks leave a 2 x 2 corner whose cells no jump joins; the 6 x 6
// corner around it is paired on its own instead. The partner of each of its cells, x * 6 + y:
constexpr int CornerPartner[36] = {13, 14, 6,  7,  17, 9,  2,  3,  12, 5,  23, 22,
                                   8,  0,  1,  28, 20, 4,  31, 30, 16, 25, 11, 10,
                                   32, 21, 34, 35, 15, 33, 19, 18, 24, 29, 26, 27};

constexpr int CornerSide = 6;

bool InCorner(int size, int x, int y) {
  const int base = size - CornerSide;
  return size % 4 == 2 && base >= 0 && x >= base && y >= base;
}

// The corner's pairs, or their mirror image across the falling diagonal.
int PairInCorner(int size, int x, int y, bool mirrored) {
  const int base = size - CornerSide;
  const int across = mirrored ? y - base : x - base;
  const int down = mirrored ? x - base : y - base;
  const int first = std::min(across * CornerSide + down, CornerPartner[across * CornerSide + down]);
  const int row = base + (mirrored ? first % CornerSide : first / CornerSide);
  const int column = base + (mirrored ? first / CornerSide : first % CornerSide);
  return row * size + column;
}

// Wide blocks first, tall ones in the columns they leave.
int HorsePairAcross(int size, int x, int y) {
  if (InCorner(size, x, y)) {
    return PairInCorner(size, x, y, false);
  }
  const int wide = size / 4 * 4;
  if (y < wide && x < size / 2 * 2) {
    return PairInWideBlock(size, x, y);
  }
  if (y >= wide && y < size / 2 * 2 && x < size / 4 * 4) {
    return PairInTallBlock(size, x, y);
  }
  return x * size + y;
}

// Tall blocks first, wide ones in the rows they leave.
int HorsePairDown(int size, int x, int y) {
  if (InCorner(size, x, y)) {
    return PairInCorner(size, x, y, true);
  }
  const int tall = size / 4 * 4;
  if (x < tall && y < size / 2 * 2) {
    return PairInTallBlock(size, x, y);
  }
  if (x >= tall && x < size / 2 * 2 && y < size / 4 * 4) {
    return PairInWideBlock(size, x, y);
  }
  return x * size + y;
}

constexpr PieceRow Table[] = {
    {1, "queen", SafeQueen, Queen, MaxLine, QueenSet, RowGroup, ColumnGroup, 1, false,
     WalkKind::Rows},
    {2, "king", CheckKing, King, MaxKing, KingSet, SquareGroup, nullptr, 1, false, WalkKind::Cells},
    {3, "rook", SafeRook, Rook, MaxLine, RookSet, RowGroup, ColumnGroup, 1, false, WalkKind::Rows},
    {4, "horse", CheckHorse, Horse, MaxHorse, HorseSet, HorsePairAcross, HorsePairDown, 1, false,
     WalkKind::Matching},
    {5, "elephant", SafeElephant, Elephant, MaxElephant, ElephantSet, FallingGroup, RisingGroup, 1,
     true, WalkKind::Diagonals},
};

} // namespace

int CheckRook(int x, int y) { return SetClear(RookSet, x, y) ? 1 : 0; }
int CheckElephant(int x, int y) { return SetClear(ElephantSet, x, y) ? 1 : 0; }
int CheckQueen(int x, int y) { return SetClear(QueenSet, x, y) ? 1 : 0; }
bool CheckKing(int x, int y) { return SetClear(KingSet, x, y); }
bool CheckHorse(int x, int y) { return SetClear(HorseSet, x, y); }

int Rook() { return Validate(SafeRook); }
int Queen() { return Validate(SafeQueen); }
int Elephant() { return Validate(SafeElephant); }
int King() { return Validate(CheckKing); }
int Horse() { return Validate(CheckHorse); }

const PieceRow* FindPiece(int code) {
  for (const PieceRow& row : Table) {
    if (row.code == code) {
      return &row;
    }
  }
  return nullptr;
}
