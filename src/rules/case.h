// One run's question: which kind, on which board, how many pieces.
#pragma once

#include "rules/rules.h"

// A kind of the piece table, the side of the board and the pieces every board must hold.
struct Case {
  const PieceRow* kind;
  int side;
  int target;
};
