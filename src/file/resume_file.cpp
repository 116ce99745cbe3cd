#include "file/resume_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where bytes, which stand at the start of a block of side cells, first differ from the format:
// '0' or '1' and a space for each cell, a line end after each row, two after the last; or
// size when they do not.
std::size_t FormatFault(int cells, const char* bytes, std::size_t size) {
  const std::size_t side = cells > 0 ? static_cast<std::size_t>(cells) : 0;
  const std::size_t line = 2 * side + 1;
  for (std::size_t at = 0; at < size; ++at) {
    const std::size_t row = at / line;
    const std::size_t column = at % line;
    const char byte = bytes[at];
    const bool fits = row >= side          ? byte == '\n'
                      : column == line - 1 ? byte == '\n'
                      : column % 2 == 1    ? byte == ' '
                                           : byte == '0' || byte == '1';
    if (!fits) {
      return at;
    }
  }
  return size;
}

// The first byte past the printable ones of ASCII (DEL).
constexpr unsigned char Delete = 0x7f;

// Shows one byte of a block in a message.
std::string Shown(char byte) {
  if (byte == '\n') {
    return "a line end";
  }
  if (static_cast<unsigned char>(byte) < ' ' || static_cast<unsigned char>(byte) >= Delete) {
    return "byte " + std::to_string(static_cast<unsigned char>(byte));
  }
  return std::string("'") + byte + "'";
}

std::string SideName(int side) { return std::to_string(side) + " x " + std::to_string(side); }

// What does not fit in a block of this run, or nothing.
std::string BlockFault(const std::string& block, const Case& puzzle) {
  const std::size_t fault = FormatFault(puzzle.side, block.data(), block.size());
  if (fault < block.size()) {
    return "is not a board of " + SideName(puzzle.side) + " (" + Shown(block[fault]) +
           " at its byte " + std::to_string(fault + 1) + ")";
  }
  const std::vector<int> pieces = BlockPieces(block, puzzle.side);
  if (static_cast<std::int64_t>(pieces.size()) != puzzle.target) {
    return "holds " + std::to_string(pieces.size()) + " pieces, not " +
           std::to_string(puzzle.target);
  }
  const int side = puzzle.side;
  Board board = EmptyBoard(side);
  for (const int cell : pieces) {
    board[cell / side][cell % side] = 1;
  }
  for (const int cell : pieces) {
    const bool safe = ForEachAttacked(puzzle.kind->attacks, side, cell / side, cell % side,
                                      [&board](int cx, int cy) { return board[cx][cy] != 1; });
    if (!safe) {
      return "holds pieces that attack each other";
    }
  }
  return {};
}

// Reads size bytes at offset; false on a failure or a short read.
bool ReadAt(int file, std::uint64_t offset, std::size_t size, std::string& bytes) {
  bytes.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got =
        ::pread(file, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// Blocks read between the first and the last: a few milliseconds even on a terabyte.
constexpr std::uint64_t SampledBlocks = 62;

// Reads blocks spread evenly between the first and the last: each must be a board of this run,
// and each must come after the one before. What does not fit, or nothing.
std::string SampleFault(int file, const FileCheck& check, const Case& puzzle) {
  if (check.boards < 3) {
    return {};
  }
  const std::uint64_t blockSize = BlockSizeOf(puzzle.side);
  const std::uint64_t samples = std::min(SampledBlocks, check.boards - 2);
  const std::uint64_t span = check.boards - 1;
  std::string before = check.first;
  std::string block;
  for (std::uint64_t sample = 1; sample <= samples + 1; ++sample) {
    // sample * span / (samples + 1), without the product's overflow.
    const std::uint64_t index =
        sample > samples
            ? span
            : span / (samples + 1) * sample + span % (samples + 1) * sample / (samples + 1);
    if (sample > samples) {
      block = check.last;
    } else if (!ReadAt(file, index * blockSize, blockSize, block)) {
      return "cannot read it";
    }
    if (const std::string fault = BlockFault(block, puzzle); !fault.empty()) {
      return "its block " + std::to_string(index + 1) + " " + fault;
    }
    if (block <= before) {
      return "its block " + std::to_string(index + 1) +
             " does not come after the blocks before it: boards are missing or doubled, or " +
             "the file mixes runs";
    }
    before = block;
  }
  return {};
}

// What in a file's blocks, read as FileCheck says, does not fit this run; or nothing.
std::string ContentFault(int file, const FileCheck& check, const std::string& tail,
                         const Case& puzzle) {
  std::string fault;
  if (check.boards > 0 && !(fault = BlockFault(check.first, puzzle)).empty()) {
    return "its first block " + fault;
  }
  if (check.boards > 1 && !(fault = BlockFault(check.last, puzzle)).empty()) {
    return "its last block " + fault;
  }
  if (check.boards > 1 && check.last <= check.first) {
    // As text, blocks of one side compare as their board indices do.
    return "its last block does not come after its first";
  }
  if (FormatFault(puzzle.side, tail.data(), tail.size()) < tail.size()) {
    return "its last " + std::to_string(tail.size()) + " bytes are not the start of a board of " +
           SideName(puzzle.side);
  }
  return SampleFault(file, check, puzzle);
}

} // namespace

std::vector<int> BlockPieces(const std::string& block, int side) {
  std::vector<int> pieces;
  const std::size_t line = 2 * static_cast<std::size_t>(side > 0 ? side : 0) + 1;
  for (std::size_t at = 0; at < block.size(); ++at) {
    if (block[at] == '1') {
      pieces.push_back(static_cast<int>(at / line) * side + static_cast<int>(at % line / 2));
    }
  }
  return pieces;
}

FileCheck CheckSolutionFile(const char* filename, const Case& puzzle) {
  FileCheck check;
  // O_NONBLOCK: a FIFO of that name is refused below instead of waited on.
  const int fd = ::open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) {
      check.refusal = std::string("cannot read it: ") + std::strerror(errno);
    }
    return check;
  }
  struct stat status {};
  const std::uint64_t blockSize = BlockSizeOf(puzzle.side);
  std::string tail;
  if (::fstat(fd, &status) != 0) {
    check.refusal = std::string("cannot read it: ") + std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    check.refusal = "it is not a regular file";
  } else {
    const auto length = static_cast<std::uint64_t>(status.st_size);
    check.boards = length / blockSize;
    check.torn = length % blockSize;
    if ((check.boards > 0 &&
         (!ReadAt(fd, 0, blockSize, check.first) ||
          !ReadAt(fd, (check.boards - 1) * blockSize, blockSize, check.last))) ||
        !ReadAt(fd, check.boards * blockSize, check.torn, tail)) {
      check.refusal = "cannot read it";
    }
  }
  if (check.refusal.empty()) {
    check.refusal = ContentFault(fd, check, tail, puzzle);
  }
  ::close(fd);
  return check;
}

int CutSolutionFile(const char* filename, std::uint64_t length) {
  return ::truncate(filename, static_cast<off_t>(length)) == 0 ? 0 : errno;
}
