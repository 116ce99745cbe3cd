// The least a run can do for its output: append each block of a solution file to "MyFile"
// with one open, write and close, as the program does, and search for nothing.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: minimal_writer SOLUTION-FILE SIDE\n");
    return 2;
  }
  std::ifstream solutions(argv[1], std::ios::binary);
  const std::string blocks{std::istreambuf_iterator<char>(solutions),
                           std::istreambuf_iterator<char>()};
  const std::size_t side = std::strtoul(argv[2], nullptr, 10);
  const std::size_t size = side * (2 * side + 1) + 2;
  const int reset = ::open("MyFile", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (reset < 0 || ::close(reset) != 0) {
    return 1;
  }
  for (std::size_t at = 0; at + size <= blocks.size(); at += size) {
    const int fd = ::open("MyFile", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, blocks.data() + at, size) != static_cast<ssize_t>(size) ||
        ::close(fd) != 0) {
      return 1;
    }
  }
  return 0;
}
