// Entry point: the dialogue on the console, the boards to "MyFile".
#include <iostream>

#include "main/program.h"

int main() { return RunProgram(std::cin, std::cout, std::cerr); }
