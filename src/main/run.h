// One run as the replies and the options make it.
#pragma once

#include <optional>

#include "main/options.h"
#include "main/program.h"
#include "main/resume.h"
#include "parts/cut_points.h"
#include "rules/case.h"
#include "search/search.h"

// Built once the dialogue is complete and handed to the run that writes, sizes or checks the
// file.
struct Run {
  const RunOptions& options;
  const Counting& counting;
  Case puzzle{};                  // the replies; no kind for a figure the dialogue does not know
  WalkFunction search = Walk;     // the search of the whole order (the tests swap it)
  StartPoint start;               // where the file leaves off (--resume), else the start
  const PartPlan* plan = nullptr; // the cut points, with --part
  std::optional<BoardRange> part; // with --part, the stretch of the order the part covers
};
