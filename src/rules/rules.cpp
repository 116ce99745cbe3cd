#include "rules/rules.h"

#include <iterator>

#include "board/chess_board.h"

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
  return ForEachAttacked(set, M, x, y, [](int cx, int cy) { return ChessBoard[cx][cy] != 1; });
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

// Two rows by four columns hold four horses at most (each horse can be paired with one it
// attacks); the columns that are left are cut into blocks of four rows by two.
int HorseGroup(int size, int x, int y) {
  const int wide = size / 4 * 4;
  if (y < wide) {
    return x / 2 * 2 * size + y / 4 * 4;
  }
  return x / 4 * 4 * size + wide + (y - wide) / 2 * 2;
}

// Kings up to side 16 make one block, counted whole; past it, narrower blocks keep the count
// within the time. Horses' rows a step reaches stay within 16 cells.
constexpr LowerBlocks KingBlocks{14, 16};
constexpr LowerBlocks HorseBlocks{8, 0};
constexpr LowerBlocks NoBlocks{0, 0};

constexpr PieceRow Table[] = {
    {1, "queen", SafeQueen, Queen, MaxLine, QueenSet, RowGroup, ColumnGroup, 1, false,
     WalkKind::Rows, CountKind::Symmetry, EstimateKind::Queens, NoBlocks, PrefixCount::None,
     PrefixEstimate::Rows, 1},
    {2, "king", CheckKing, King, MaxKing, KingSet, SquareGroup, nullptr, 1, false, WalkKind::Cells,
     CountKind::Rows, EstimateKind::Squares, KingBlocks, PrefixCount::Rows,
     PrefixEstimate::BandsAtMaximum, 1},
    {3, "rook", SafeRook, Rook, MaxLine, RookSet, RowGroup, ColumnGroup, 1, false, WalkKind::Rows,
     CountKind::Rooks, EstimateKind::Rows, NoBlocks, PrefixCount::Formula, PrefixEstimate::Units,
     1},
    {4, "horse", CheckHorse, Horse, MaxHorse, HorseSet, HorseGroup, nullptr, 4, false,
     WalkKind::Matching, CountKind::Rows, EstimateKind::JumpPairs, HorseBlocks, PrefixCount::Rows,
     PrefixEstimate::Units, 1},
    {5, "elephant", SafeElephant, Elephant, MaxElephant, ElephantSet, FallingGroup, RisingGroup, 1,
     true, WalkKind::Diagonals, CountKind::Diagonals, EstimateKind::Diagonals, NoBlocks,
     PrefixCount::EdgeAtMaximum, PrefixEstimate::Units, 24},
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
  for (const PieceRow& kind : Table) {
    if (kind.code == code) {
      return &kind;
    }
  }
  return nullptr;
}
