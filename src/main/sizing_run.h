// The sizing run (--count): what the run would write, without writing it.
#pragma once

#include <ostream>

#include "main/program.h"
#include "main/resume.h"
#include "parts/cut_points.h"

// Sizes the run without writing; the line on out gives what the file would hold. A null row
// (no such figure) sizes the empty run; the caller flushes out and checks it. A run that starts
// after boards the file holds sizes what it would still append, and says so.
// With plan, sizes options.part of it (what is left of it after start.held boards).
void CountBoards(const PieceRow* row, std::ostream& out, std::ostream& err, SearchFunction search,
                 const RunOptions& options, const Counting& counting, const StartPoint& start = {},
                 const PartPlan* plan = nullptr);
