// The writer thread and the block format it is handed: order, wrap-around, failures.
#include <cerrno>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "board/chess_board.h"
#include "file/block_writer.h"
#include "test_support.h"

namespace {

// Blocks of 16 bytes that name their number, so that order and wholeness show in the file.
constexpr std::size_t Size = 16;
std::string NumberedBlock(int number) {
  std::string block = std::to_string(number) + ":";
  block.resize(Size - 1, '.');
  return block + '\n';
}

// A ring of three blocks wraps around thousands of times; every block lands once, in order,
// and the end of the run waits for the last one.
TEST(WriterThread, AppendsEveryBlockInOrderThroughASmallRing) {
  ScratchDir dir;
  const std::string file = dir.file("MyFile");
  constexpr int Blocks = 20'000;
  std::string expected;
  BlockWriter writer(file.c_str(), Size, 3 * Size);
  for (int i = 0; i < Blocks; ++i) {
    const std::string block = NumberedBlock(i);
    char* room = writer.Next();
    ASSERT_NE(room, nullptr);
    block.copy(room, Size);
    writer.Put();
    expected += block;
  }
  EXPECT_EQ(writer.Finish(), 0);
  EXPECT_EQ(writer.Written(), std::uint64_t{Blocks});
  EXPECT_EQ(ReadFile(file), expected);
}

// The first failed append stops the writer: the search is refused room from then on and
// learns why at the end.
TEST(WriterThread, AFailedAppendRefusesFurtherBlocks) {
  BlockWriter writer("/dev/full", Size, 2 * Size);
  bool refused = false;
  for (int i = 0; i < 1'000'000 && !refused; ++i) {
    char* room = writer.Next();
    refused = room == nullptr;
    if (!refused) {
      NumberedBlock(0).copy(room, Size);
      writer.Put();
    }
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(writer.Finish(), ENOSPC);
  EXPECT_EQ(writer.Written(), 0U);
}

TEST(WriterThread, NothingHandedOverLeavesTheFileAlone) {
  ScratchDir dir;
  const std::string file = dir.file("MyFile");
  BlockWriter writer(file.c_str(), 10);
  EXPECT_EQ(writer.Finish(), 0);
  EXPECT_EQ(ReadFile(file), "<missing>");
}

// The block handed to the writer is the block print appends, cell for cell, at every side.
TEST(BlockFormat, MatchesPrintOnRandomBoards) {
  std::mt19937 random(11);
  for (const int side : {-2, 0, 1, 2, 3, 7, 64}) {
    M = side;
    for (int trial = 0; trial < 5; ++trial) {
      ClearBoard();
      for (auto& row : ChessBoard) {
        for (auto& cell : row) {
          cell = static_cast<std::int32_t>(random() % 2);
        }
      }
      ScratchDir dir;
      const std::string file = dir.file("MyFile");
      ASSERT_EQ(print(file.c_str()), 0);
      std::string block(BlockSize(), '?');
      ASSERT_TRUE(FormatBlock(block.data()));
      EXPECT_EQ(block, ReadFile(file)) << "side " << side;
    }
  }
  // By hand, for one board.
  M = 2;
  ChessBoards(6);
  std::string block(BlockSize(), '?');
  ASSERT_TRUE(FormatBlock(block.data()));
  EXPECT_EQ(block, "0 1 \n1 0 \n\n\n");
}

// A cell that is neither 0 nor 1 is written as its number by print, and refused by the fixed-size
// format, which leaves its buffer alone.
TEST(BlockFormat, RefusesCellsOtherThanZeroAndOne) {
  M = 2;
  ChessBoards(6);
  ChessBoard[1][1] = 2;
  std::string block(BlockSize(), '?');
  EXPECT_FALSE(FormatBlock(block.data()));
  EXPECT_EQ(block, std::string(BlockSize(), '?'));
  ScratchDir dir;
  const std::string file = dir.file("MyFile");
  ASSERT_EQ(print(file.c_str()), 0);
  EXPECT_EQ(ReadFile(file), "0 1 \n1 2 \n\n\n");
}

} // namespace
