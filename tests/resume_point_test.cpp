// The resume point in the process: the first block held against the run's first board.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "board/board.h"
#include "main/resume.h"
#include "rules/rules.h"

namespace {

std::string Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const char* path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The boards of a search as blocks, one after the other.
std::string Blocks(const PieceRow& row) {
  std::string file;
  Search(row, [&file] {
    std::string block(BlockSize(), '\0');
    FormatBlock(block.data());
    file += block;
    return true;
  });
  return file;
}

// A search that finds nothing until it is stopped, as queens' frontier does.
bool NeverFinds(const PieceRow&, const std::function<bool()>&, std::uint64_t*) {
  while (!SearchStop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Where the run's first board is not found in time, a first block that is a board of the run
// stands; where it is found, only the run's first board does.
TEST(ResumePoint, FirstBlockStandsWhenTheFirstBoardIsNotFoundInTime) {
  std::string dir = (std::filesystem::temp_directory_path() / "resume-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::string home = std::filesystem::current_path();
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  M = 4;
  N = 4;
  const PieceRow& row = *FindPiece(3);
  const std::string rooks = Blocks(row);
  const std::size_t block = BlockSize();
  Write("MyFile", rooks.substr(block, 3 * block + 7));
  std::ostringstream err;
  const std::optional<StartPoint> standing =
      ResumePoint(row, err, NeverFinds, false, std::chrono::milliseconds(20));
  ASSERT_TRUE(standing.has_value()) << err.str();
  EXPECT_EQ(standing->held, 3U);
  EXPECT_FALSE(standing->complete);
  EXPECT_EQ(Read("MyFile"), rooks.substr(block, 3 * block + 7)) << "cut without being asked";
  EXPECT_FALSE(ResumePoint(row, err, Search, false, std::chrono::milliseconds(1000)));
  ASSERT_EQ(::chdir(home.c_str()), 0);
  std::filesystem::remove_all(dir);
}

} // namespace
