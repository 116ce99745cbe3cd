// The console dialogue: piece code, board size, amount choice and own amount.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "rules/case.h"

// Largest board side (in magnitude) the search accepts.
inline constexpr std::int32_t LargestSize = 64;

enum class DialogueEnd {
  Search,       // M and N are set and the figure has a row in the piece table
  NoSuchFigure, // "NOOOOO" was written; nothing to search
  InputEnded,   // the input ended before the dialogue was complete
};

// Asks the four questions on out, reading whole numbers from in; sets M and N, and once the
// dialogue is complete puzzle: the figure's kind (none when the table has no such figure), M
// and N.
DialogueEnd Dialogue(std::istream& in, std::ostream& out, Case& puzzle);
