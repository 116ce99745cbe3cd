#include "board/chess_board.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

std::int32_t M = 0;
std::int32_t N = 0;
std::int32_t sum = 0;
Board ChessBoard;

namespace {

std::size_t Side() { return M > 0 ? static_cast<std::size_t>(M) : 0; }

void ShapeBoard() {
  const std::size_t side = Side();
  if (ChessBoard.size() != side || (side > 0 && ChessBoard[0].size() != side)) {
    ChessBoard = EmptyBoard(M);
  }
}

// Any cell values: each as a decimal number.
void FormatAnyBlock(std::string& block) {
  block.clear();
  for (const auto& row : ChessBoard) {
    for (const std::int32_t cell : row) {
      block += std::to_string(cell);
      block += ' ';
    }
    block += '\n';
  }
  block += "\n\n";
}

} // namespace

void ClearBoard() {
  ShapeBoard();
  for (auto& row : ChessBoard) {
    row.assign(row.size(), 0);
  }
}

void ChessBoards(std::uint64_t k) {
  ShapeBoard();
  for (std::int32_t x = M - 1; x >= 0; --x) {
    for (std::int32_t y = M - 1; y >= 0; --y) {
      ChessBoard[x][y] = static_cast<std::int32_t>(k % 2);
      k /= 2;
    }
  }
}

Board EmptyBoard(int side) {
  const std::size_t cells = side > 0 ? static_cast<std::size_t>(side) : 0;
  return Board(cells, std::vector<std::int32_t>(cells, 0));
}

std::size_t BlockSizeOf(int side) {
  const std::size_t cells = side > 0 ? static_cast<std::size_t>(side) : 0;
  return cells * (2 * cells + 1) + 2;
}

std::size_t BlockSize() { return BlockSizeOf(M); }

bool FormatBlock(char* out) { return ChessBoard.size() == Side() && FormatBoard(ChessBoard, out); }

bool FormatBoard(const Board& board, char* out) {
  const std::size_t side = board.size();
  for (const auto& row : board) {
    if (row.size() != side) {
      return false;
    }
  }
  std::int32_t others = 0;
  for (const auto& row : board) {
    for (const std::int32_t cell : row) {
      others |= cell & ~1;
    }
  }
  if (others != 0) {
    return false;
  }
  // A plain loop of stores the compiler does many at a time: at 64 x 64 a small part of what
  // appending the block costs.
  char* line = out;
  for (const auto& row : board) {
    const std::int32_t* cells = row.data();
    for (std::size_t y = 0; y < side; ++y) {
      line[2 * y] = static_cast<char>('0' + cells[y]);
      line[2 * y + 1] = ' ';
    }
    line[2 * side] = '\n';
    line += 2 * side + 1;
  }
  line[0] = '\n';
  line[1] = '\n';
  return true;
}

int print(const char* filename) {
  static std::string block;
  block.resize(BlockSize());
  if (!FormatBlock(block.data())) {
    FormatAnyBlock(block);
  }
  return AppendBlock(filename, block);
}

int AppendBlock(const char* filename, std::string_view block) {
  const std::size_t size = block.size();
  const int fd = ::open(filename, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) {
    return errno;
  }
  // The whole block goes in one write; only a short write makes a second one, which
  // either finishes the block or tells why it cannot be finished.
  int error = 0;
  std::size_t done = 0;
  for (int attempt = 0; attempt < 2 && done < size; ++attempt) {
    const ssize_t written = ::write(fd, block.data() + done, size - done);
    if (written < 0) {
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  if (done < size) {
    error = error != 0 ? error : EIO;
    // Take the cut block back off, so that the file holds whole blocks only.
    struct stat status {};
    if (done > 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
      (void)::ftruncate(fd, status.st_size - static_cast<off_t>(done));
    }
  }
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  return error;
}

int ResetSolutionFile(const char* filename) {
  const int fd = ::open(filename, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    return errno;
  }
  return ::close(fd) == 0 ? 0 : errno;
}
