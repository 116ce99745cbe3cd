// The command line: --help and --version answer at once; with no argument the dialogue runs.
#pragma once

#include <optional>
#include <ostream>

// Answers the arguments that end the run on their own and returns its exit status: 0 after
// the usage text or the version on out, 2 after one line on err naming an argument the
// program does not take. Returns nothing when there is no argument and the dialogue is to
// run. Never touches the solution file.
std::optional<int> AnswerArguments(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err);
