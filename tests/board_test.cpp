/*
 * Checks how a board index becomes cells and how boards are written to a file. The decoded board
 * and its side are globals, so a test sets M before it calls ChessBoards, and print then writes
 * whatever board was decoded last.
 */
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/chess_board.h"
#include "test_support.h"

namespace {

using Rows = std::vector<std::vector<std::int32_t>>;

struct DecodeCase {
  std::int32_t side;
  std::uint64_t index;
  Rows rows;
};

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, PutsTheTopLeftCellInTheHighestUsedBit) {
  M = GetParam().side;
  ChessBoards(GetParam().index);
  EXPECT_EQ(ChessBoard, GetParam().rows);
}

// Index 6 is 0110 in binary: on side 2 the top row takes 01 and the bottom row 10. UINT64_MAX - 9
// ends in the same four bits, so it gives the same board. Sides of 0 and below give no rows.
INSTANTIATE_TEST_SUITE_P(
    Indices, Decode,
    testing::Values(DecodeCase{2, 0, {{0, 0}, {0, 0}}}, DecodeCase{2, 15, {{1, 1}, {1, 1}}},
                    DecodeCase{2, 6, {{0, 1}, {1, 0}}}, DecodeCase{2, 9, {{1, 0}, {0, 1}}},
                    DecodeCase{2, 1, {{0, 0}, {0, 1}}}, DecodeCase{2, 8, {{1, 0}, {0, 0}}},
                    // Bits above M*M - 1 have no effect.
                    DecodeCase{2, 16, {{0, 0}, {0, 0}}},
                    DecodeCase{2, UINT64_MAX - 9, {{0, 1}, {1, 0}}},
                    DecodeCase{4,
                               0b0010'1000'0001'0100,
                               {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}}},
                    DecodeCase{0, 12345, {}}, DecodeCase{-2, 3, {}}));

// The first index fills all sixteen cells; a decode that only set ones would leave them standing
// under the second.
TEST(Decode, OverwritesEveryCellOfAnEarlierBoard) {
  M = 4;
  ChessBoards(0xFFFF);
  ChessBoards(1);
  Rows expected(4, std::vector<std::int32_t>(4, 0));
  expected[3][3] = 1;
  EXPECT_EQ(ChessBoard, expected);
}

TEST(SolutionFile, AppendsOneBlockPerBoardInWriteOrder) {
  ScratchDir dir;
  const std::string file = dir.file("MyFile");
  M = 2;
  ChessBoards(6);
  ASSERT_EQ(print(file.c_str()), 0);
  ChessBoards(9);
  ASSERT_EQ(print(file.c_str()), 0);
  EXPECT_EQ(ReadFile(file), "0 1 \n1 0 \n\n\n1 0 \n0 1 \n\n\n");
}

// With no rows to write, what remains is the two line ends that close every block.
TEST(SolutionFile, BoardWithoutCellsIsTwoLineEnds) {
  ScratchDir dir;
  const std::string file = dir.file("MyFile");
  M = 0;
  ChessBoards(0);
  ASSERT_EQ(print(file.c_str()), 0);
  EXPECT_EQ(ReadFile(file), "\n\n");
}

// ReadFile gives "<missing>" for an absent file, so the first empty result shows that the file was
// created.
TEST(SolutionFile, ResetCreatesOrEmptiesTheFile) {
  ScratchDir dir;
  const std::string file = dir.file("MyFile");
  ASSERT_EQ(ResetSolutionFile(file.c_str()), 0);
  EXPECT_EQ(ReadFile(file), "");
  WriteFile(file, "old boards\n");
  ASSERT_EQ(ResetSolutionFile(file.c_str()), 0);
  EXPECT_EQ(ReadFile(file), "");
}

TEST(SolutionFile, FailuresAreReportedNotIgnored) {
  ScratchDir dir;
  // A directory in the file's place cannot be opened for writing.
  EXPECT_EQ(ResetSolutionFile(dir.path().c_str()), EISDIR);
  // Opening /dev/full succeeds and only the writing fails, so print needs a board with cells here
  // and must report an error later than the open.
  M = 2;
  ChessBoards(6);
  EXPECT_EQ(print(dir.path().c_str()), EISDIR);
  // A device that is always full refuses the block.
  EXPECT_EQ(print("/dev/full"), ENOSPC);
}

} // namespace
