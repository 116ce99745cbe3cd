// The writing run: the search hands every board to the solution file's writer thread.
#pragma once

#include <ostream>

#include "main/run.h"

// One line on err: the solution file could not be done (create, write), and after what, when
// given; returns 1.
int FileFailure(std::ostream& err, const char* doing, int error, const std::string& after = {});

// Searches run's kind from its start on (within options.part of its plan, when it has one) and
// hands every board to the writer thread, which appends it to the solution file; returns the
// exit status. run.puzzle.kind is set.
int WriteBoards(const Run& run, std::ostream& err);
