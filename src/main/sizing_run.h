// The sizing run (--count): what the run would write, without writing it.
#pragma once

#include <ostream>

#include "main/run.h"

// Sizes the run without writing; the line on out gives what the file would hold. A null kind
// (no such figure) sizes the empty run; the caller flushes out and checks it. A run that starts
// after boards the file holds sizes what it would still append, and says so.
// With a plan, sizes options.part of it (what is left of it after start.held boards).
void CountBoards(const Run& run, std::ostream& out, std::ostream& err);
