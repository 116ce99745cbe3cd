// Entry point: --help and --version, or the dialogue on the console and the boards to "MyFile".
#include <iostream>

#include "main/options.h"
#include "main/program.h"

int main(int argc, char* argv[]) {
  if (const std::optional<int> status = AnswerArguments(argc, argv, std::cout, std::cerr)) {
    return *status;
  }
  return RunProgram(std::cin, std::cout, std::cerr);
}
