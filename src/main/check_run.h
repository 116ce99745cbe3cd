// The checking run (--check): whether MyFile is exactly the whole run, or part, it stands for.
#pragma once

#include <ostream>

#include "main/program.h"
#include "parts/cut_points.h"

// Reads MyFile as resuming it does, never changing it, and walks on from its last board to the
// end of the run or of the part: one line on out says that it holds the whole of it, or what is
// wrong (short, with the command that continues it; a torn tail; empty; not this run's).
// Returns the exit status: 0 for the whole, 1 otherwise. A null row (no such figure) stands for
// the run that writes no board.
int CheckFile(const PieceRow* row, std::ostream& out, SearchFunction search,
              const RunOptions& options, const Counting& counting, const PartPlan* plan);
