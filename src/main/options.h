// The command line: --help and --version answer at once; --count, --progress, --resume and
// --part shape
// the run.
#pragma once

#include <optional>
#include <ostream>

// What the command line asks of a run that holds the dialogue.
struct RunOptions {
  bool count = false;    // count the boards and their bytes instead of writing MyFile
  bool progress = false; // show how far the search has got on standard error
  // Standard error is a terminal: the progress line is rewritten in place.
  bool progressOnTerminal = false;
  // The replies come from elsewhere while the prompts are on the same terminal as the status
  // line: the cursor stands after the last prompt, so the status starts on a line of its own.
  bool progressFreshLine = false;
  bool resume = false; // continue the solution file instead of emptying it
  bool check = false;  // say whether the solution file is the whole run (or part), change nothing
  // --threads N: the threads a run uses; 0: as many as cores (RunProgram settles it).
  int threads = 0;
  // --part K/N: the run cut into parts, of which this one writes (or sizes) part alone.
  int part = 1;
  int parts = 1;
};

// Reads the arguments into options. Answers those that end the run on their own and returns
// its exit status: 0 after the usage text or the version on out, 2 after one line on err
// naming an argument the program does not take. Returns nothing when the dialogue is to run.
// Never touches the solution file.
std::optional<int> AnswerArguments(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err, RunOptions& options);
