#include "rules/rules.h"

#include <cstddef>

#include "board/board.h"

namespace {

struct Step {
  int dx;
  int dy;
};

// Attack sets as data: single steps for king and horse, endless lines for the others.
constexpr Step KingSteps[] = {{1, 1}, {1, 0}, {1, -1}, {-1, -1}, {-1, 1}, {-1, 0}, {0, 1}, {0, -1}};
constexpr Step HorseJumps[] = {{1, 2}, {1, -2}, {-1, 2}, {-1, -2}, {2, 1}, {2, -1}, {-2, 1}, {-2, -1}};
constexpr Step RookLines[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr Step ElephantLines[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

bool Inside(int x, int y) { return x >= 0 && x < M && y >= 0 && y < M; }

// The one guarded cell read: a piece stands on (x, y) inside the board.
bool HasPiece(int x, int y) { return Inside(x, y) && ChessBoard[x][y] == 1; }

template <std::size_t K> bool StepsClear(int x, int y, const Step (&steps)[K]) {
  for (const Step& step : steps) {
    if (HasPiece(x + step.dx, y + step.dy)) {
      return false;
    }
  }
  return true;
}

template <std::size_t K> bool LinesClear(int x, int y, const Step (&lines)[K]) {
  for (const Step& line : lines) {
    for (int cx = x + line.dx, cy = y + line.dy; Inside(cx, cy); cx += line.dx, cy += line.dy) {
      if (ChessBoard[cx][cy] == 1) {
        return false;
      }
    }
  }
  return true;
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

constexpr PieceRow Table[] = {
    {1, "queen", SafeQueen, Queen, MaxLine},
    {2, "king", CheckKing, King, MaxKing},
    {3, "rook", SafeRook, Rook, MaxLine},
    {4, "horse", CheckHorse, Horse, MaxHorse},
    {5, "elephant", SafeElephant, Elephant, MaxElephant},
};

} // namespace

int CheckRook(int x, int y) { return LinesClear(x, y, RookLines) ? 1 : 0; }
int CheckElephant(int x, int y) { return LinesClear(x, y, ElephantLines) ? 1 : 0; }
int CheckQueen(int x, int y) {
  return LinesClear(x, y, ElephantLines) && LinesClear(x, y, RookLines) ? 1 : 0;
}
bool CheckKing(int x, int y) { return StepsClear(x, y, KingSteps); }
bool CheckHorse(int x, int y) { return StepsClear(x, y, HorseJumps); }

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
