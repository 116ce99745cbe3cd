// The whole run: reset the solution file, hold the dialogue, search and write.
#pragma once

#include <istream>
#include <ostream>

// Returns the exit status: 0 for a completed dialogue and file, 1 when the input ended
// early or the solution file could not be written (one line on err says which).
int RunProgram(std::istream& in, std::ostream& out, std::ostream& err);
