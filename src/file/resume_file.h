// A solution file checked before a run continues it: its length and its first and last blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rules/case.h"

// What a solution file holds as far as a run that continues it needs to know.
struct FileCheck {
  std::string refusal;      // empty when the run may continue the file; else what does not fit
  std::uint64_t boards = 0; // whole blocks in the file
  std::uint64_t torn = 0;   // bytes of a torn block after them, to be cut off
  std::string first;        // the first and last whole blocks (empty when there are none)
  std::string last;
};

// Reads the length of filename, its first and last blocks and a few dozen blocks spread evenly
// between them (never all of them) as a file of run: each block a board of the run's side holding
// its target of pieces that leave each other alone, the last after the first, a torn tail the
// start of a block, the sampled blocks boards of the run in increasing order. Whether the first
// block is the run's first board is left to the caller. An absent file holds nothing. Leaves the
// file as it was.
FileCheck CheckSolutionFile(const char* filename, const Case& puzzle);

// The cells of a block of side side that hold a piece (x * side + y), ascending.
std::vector<int> BlockPieces(const std::string& block, int side);

// Cuts filename to length bytes. Returns 0 or the errno of the failure.
int CutSolutionFile(const char* filename, std::uint64_t length);
