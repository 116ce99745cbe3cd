// The exhaustive scan: every board index in turn, decoded and validated, as the reference
// that the program's walk must match byte for byte.
#pragma once

#include <string>
#include <vector>

#include "rules/rules.h"

// Returns, for each target t from 0 to max(M * M, 0), the solution file the scan writes for
// kind on a board of side M (process-wide): the blocks of every board index whose
// validator result is t, in increasing index, and for t = 0 the empty board alone.
std::vector<std::string> ReferenceFiles(const PieceRow& kind);
