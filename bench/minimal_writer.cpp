// The least a run can do for its output: append each block of a solution file to "MyFile"
// with one open, write and close, as the program does, and search for nothing. The blocks are
// read a few hundred kB at a time, so that the time is that of the appends.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: minimal_writer SOLUTION-FILE SIDE\n");
    return 2;
  }
  const int input = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  const std::size_t side = std::strtoul(argv[2], nullptr, 10);
  const std::size_t size = side * (2 * side + 1) + 2;
  const int reset = ::open("MyFile", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (input < 0 || reset < 0 || ::close(reset) != 0) {
    return 1;
  }
  constexpr std::size_t Chunk = std::size_t{256} << 10;
  std::vector<char> blocks((Chunk / size + 1) * size);
  for (;;) {
    // Whole blocks only: a read may stop short of a block's end.
    std::size_t have = 0;
    while (have < blocks.size()) {
      const ssize_t got = ::read(input, blocks.data() + have, blocks.size() - have);
      if (got <= 0) {
        break;
      }
      have += static_cast<std::size_t>(got);
    }
    for (std::size_t at = 0; at + size <= have; at += size) {
      const int fd = ::open("MyFile", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
      if (fd < 0 || ::write(fd, blocks.data() + at, size) != static_cast<ssize_t>(size) ||
          ::close(fd) != 0) {
        return 1;
      }
    }
    if (have < blocks.size()) {
      return 0;
    }
  }
}
