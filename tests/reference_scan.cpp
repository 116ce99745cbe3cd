#include "reference_scan.h"

#include <cstdint>

#include "board/chess_board.h"
#include "test_support.h"

std::vector<std::string> ReferenceFiles(const PieceRow& kind) {
  ScratchDir dir;
  const int cells = M > 0 ? M * M : 0;
  const std::uint64_t boards = std::uint64_t{1} << cells;
  auto fileFor = [&dir](int target) { return dir.file(std::to_string(target)); };
  for (std::uint64_t i = 0; i < boards; ++i) {
    sum = 0;
    const std::uint64_t k = i;
    ChessBoards(k);
    const int result = kind.validator();
    // A validator answers 0 for the empty board and for an attacked one alike: only
    // index 0, the empty board, is the target 0.
    if (result > 0 || i == 0) {
      print(fileFor(result).c_str());
    }
  }
  std::vector<std::string> files;
  for (int target = 0; target <= cells; ++target) {
    const std::string content = ReadFile(fileFor(target));
    files.push_back(content == "<missing>" ? "" : content);
  }
  return files;
}
