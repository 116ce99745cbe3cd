// Entry point: --help and --version, or the dialogue on the console and the boards to "MyFile".
#include <iostream>
#include <unistd.h>

#include "main/options.h"
#include "main/program.h"

int main(int argc, char* argv[]) {
  RunOptions options;
  if (const std::optional<int> status =
          AnswerArguments(argc, argv, std::cout, std::cerr, options)) {
    return *status;
  }
  options.progressOnTerminal = ::isatty(STDERR_FILENO) == 1;
  options.progressFreshLine =
      options.progressOnTerminal && ::isatty(STDOUT_FILENO) == 1 && ::isatty(STDIN_FILENO) == 0;
  return RunProgram(std::cin, std::cout, std::cerr, Search, options);
}
