// The solution file held by the one run that writes it: opened before the first prompt, locked
// for as long as the run may write, emptied only once the dialogue is complete.
#pragma once

#include <optional>
#include <string>

// An open descriptor of the solution file and the kernel's exclusive lock (flock) on the
// working directory that holds it, or on the file itself where a directory cannot be locked:
// a second run that tries to hold it is told so at once, and the lock goes with the
// descriptor however the process ends, SIGKILL included. Nothing is left in the directory.
class SolutionHold {
public:
  explicit SolutionHold(int descriptor) : fd_(descriptor) {}
  ~SolutionHold();
  SolutionHold(SolutionHold&& other) noexcept : fd_(other.fd_), directory_(other.directory_) {
    other.fd_ = -1;
    other.directory_ = -1;
  }
  SolutionHold& operator=(SolutionHold&& other) noexcept;
  SolutionHold(const SolutionHold&) = delete;
  SolutionHold& operator=(const SolutionHold&) = delete;

  // Empties the file. Returns 0 or the errno of the failure.
  int Empty() const;

private:
  friend std::optional<SolutionHold> HoldSolutionFile(const char* filename,
                                                      struct HoldRefusal& refusal);
  int fd_;
  int directory_ = -1; // the locked working directory, or -1 when the file is locked
};

// Why a file cannot be held: the errno of a failed open (0 when the open worked), or the whole
// message after "placements: " when it is not a regular file or another run holds it.
struct HoldRefusal {
  int error = 0;
  std::string message;
};

// Opens filename for writing, creating it (empty) when absent and leaving its bytes alone
// otherwise, and locks it. Never waits: a FIFO, device or socket of that name is refused, as is
// a file another process holds. A symbolic link to a regular file is followed.
std::optional<SolutionHold> HoldSolutionFile(const char* filename, HoldRefusal& refusal);

// The process that holds the lock on filename (a file or a directory), as /proc/locks tells; 0 when
// it cannot be known.
long LockHolder(const char* filename);
