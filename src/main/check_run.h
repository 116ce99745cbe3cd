// The checking run (--check): whether MyFile is exactly the whole run, or part, it stands for.
#pragma once

#include <ostream>

#include "main/run.h"

// Reads MyFile as resuming it does, never changing it, and walks on from its last board to the
// end of the run or of the part: one line on out says that it holds the whole of it, or what is
// wrong (short, with the command that continues it; a torn tail; empty; not this run's).
// Returns the exit status: 0 for the whole, 1 otherwise. A null kind (no such figure) stands for
// the run that writes no board.
int CheckFile(const Run& run, std::ostream& out);
