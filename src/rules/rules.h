// Placement rules: each piece kind's attack test and validator, and the piece table.
#pragma once

#include <cstdint>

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

// One row of the piece table.
struct PieceRow {
  int code;                  // the number the user types
  const char* name;          // the program's name for the kind
  bool (*attackTest)(int x, int y);  // the kind's attack test, true for safe
  int (*validator)();        // the kind's validator
  std::int64_t (*maximum)(std::int64_t size);  // largest target the dialogue accepts
};

// Returns the piece table's row for code, or nullptr when there is none.
const PieceRow* FindPiece(int code);
