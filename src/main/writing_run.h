// The writing run: the search hands every board to the solution file's writer thread.
#pragma once

#include <ostream>

#include "main/program.h"
#include "main/resume.h"
#include "parts/cut_points.h"

// One line on err: the solution file could not be done (create, write), and after what, when
// given; returns 1.
int FileFailure(std::ostream& err, const char* doing, int error, const std::string& after = {});

// Searches from start on (within options.part of plan, when given) and hands every board to the
// writer thread, which appends it to the solution file; returns the exit status.
int WriteBoards(const PieceRow& row, std::ostream& err, SearchFunction search,
                const RunOptions& options, const Counting& counting, const StartPoint& start = {},
                const PartPlan* plan = nullptr);
