// Entry point: --help and --version, or the dialogue on the console and the boards to "MyFile".
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

#include "main/options.h"
#include "main/program.h"

namespace {

// A descriptor 0, 1 or 2 that was closed when the program started would be the next one opened,
// and so MyFile's: each closed one is taken by /dev/null, opened so that it cannot serve its
// purpose (standard input reads nothing, the outputs fail as a closed descriptor does).
void TakeClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int taken = ::open("/dev/null", O_RDONLY);
      if (taken != fd) {
        std::_Exit(1); // nowhere to say so
      }
    }
  }
}

} // namespace

int main(int argc, char* argv[]) {
  TakeClosedStandardDescriptors();
  // Past a file-size limit a write fails with EFBIG, and the run ends as on a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  RunOptions options;
  if (const std::optional<int> status =
          AnswerArguments(argc, argv, std::cout, std::cerr, options)) {
    return *status;
  }
  options.progressOnTerminal = ::isatty(STDERR_FILENO) == 1;
  options.progressFreshLine =
      options.progressOnTerminal && ::isatty(STDOUT_FILENO) == 1 && ::isatty(STDIN_FILENO) == 0;
  return RunProgram(std::cin, std::cout, std::cerr, Walk, options);
}
