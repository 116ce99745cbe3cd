// Helpers shared by the tests: a scratch directory, whole-file reads and running the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh directory under the system's temporary folder, removed with everything in it.
class ScratchDir {
public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// A count with its noun as the program writes it: "1 board", "40320 boards".
std::string Counted(std::uint64_t count, const std::string& noun);

// Returns the whole content of a file, or "<missing>" when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

struct RunResult {
  int status; // exit status, or 128 + the signal that ended the program
  std::string out;
  std::string err;
};

// Runs the built program in dir with input on its standard input.
RunResult RunPlacements(const std::string& dir, const std::string& input);

// Runs the built program in dir with these command-line arguments and input.
RunResult RunPlacements(const std::string& dir, const std::string& input,
                        const std::vector<std::string>& arguments);

// Starts the built program in dir with input on its standard input and its output in
// dir's .stdout and .stderr; a file-size limit (bytes, 0 for none) makes writes past it fail as on
// a full disk (the program must take the write's failure itself, not die of SIGXFSZ). Returns the
// child's process id.
int StartPlacements(const std::string& dir, const std::string& input, long fileSizeLimit = 0,
                    const std::vector<std::string>& arguments = {});

// Starts the built program in dir reading its standard input from a pipe, with its output in
// dir's .stdout and .stderr. Sets input to the pipe's write end, which the caller closes to end
// the input. Returns the child's process id.
int StartPlacementsOnPipe(const std::string& dir, int& input,
                          const std::vector<std::string>& arguments = {});

// Waits for a child; returns its exit status, or 128 + the signal that ended it.
int WaitFor(int pid);

// Starts the built program in dir with input as StartPlacements does, lets it write until its
// MyFile holds 100 kB (20 s at most), then sends it signal and waits for it. Returns its status
// as WaitFor does, or -1 when it could not be started or signalled.
int StopOnceWritten(const std::string& dir, const std::string& input, int signal,
                    const std::vector<std::string>& arguments = {});

// Splits a solution file of side m into blocks; adds a test failure when the last is cut.
std::vector<std::string> SplitBlocks(const std::string& file, int m);

// Loads one block of side M into ChessBoard; false when it is not in the file format.
bool LoadBlock(const std::string& block);

// A kind, a board side and a target.
struct RunCase {
  int code;
  int side;
  int target;
};

// Returns the blocks of a solution file, adding a test failure unless every block is whole
// and holds exactly the target with no attacking pair.
std::vector<std::string> ExpectWholeValidBlocks(const std::string& file, const RunCase& run);
