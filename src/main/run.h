// One run as the replies and the options make it.
#pragma once

#include "main/options.h"
#include "main/program.h"
#include "main/resume.h"
#include "parts/cut_points.h"
#include "rules/rules.h"
#include "search/search.h"

// Built once the dialogue is complete and handed to the run that writes, sizes or checks the
// file.
struct Run {
  const RunOptions& options;
  const Counting& counting;
  const PieceRow* row = nullptr;  // the kind; none for a figure the dialogue does not know
  SearchFunction search = Search; // the search to run (the tests swap it)
  StartPoint start;               // where the file leaves off (--resume), else the start
  const PartPlan* plan = nullptr; // the cut points, with --part
};
