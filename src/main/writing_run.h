// The writing run: the search hands every board to the solution file's writer thread.
#pragma once

#include <ostream>

#include "main/program.h"

// One line on err: the solution file could not be done (create, write); returns 1.
int FileFailure(std::ostream& err, const char* doing, int error);

// Searches and hands every board to the writer thread; returns the exit status.
int WriteBoards(const PieceRow& row, std::ostream& err, SearchFunction search,
                const RunOptions& options, const Counting& counting);
