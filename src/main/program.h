// The whole run: reset the solution file, hold the dialogue, search and write (or count).
#pragma once

#include <istream>
#include <ostream>

#include "main/options.h"
#include "search/search.h"

using SearchFunction = bool (*)(const PieceRow& row, const std::function<bool()>& emit,
                                std::uint64_t* visited);

// Returns the exit status: 0 for a completed dialogue and file, 1 when the input ended
// early or the solution file could not be written (one line on err says which). The
// search to run can be swapped, so that the dialogue's paths are testable on their own.
// With options.count the solution file is left alone and a line on out gives the boards and
// bytes the run would write; with options.progress err shows how far the search has got.
int RunProgram(std::istream& in, std::ostream& out, std::ostream& err,
               SearchFunction search = Search, const RunOptions& options = {});
