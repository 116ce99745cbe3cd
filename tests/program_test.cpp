// The built program as a user runs it: replies on standard input, a fresh working directory.
#include <algorithm>
#include <functional>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "board/board.h"
#include "dialogue_texts.h"
#include "main/dialogue.h"
#include "rules/rules.h"
#include "test_support.h"

namespace {

using namespace texts;

// Each test starts the built program in a scratch directory of its own, feeds it a string of
// replies and then looks at what is left: the exit status, the two output streams and MyFile. A
// board in MyFile is one line per row, "1 " for a piece and "0 " for an empty cell, closed by two
// blank lines. Small boards are compared as text, while the parameterised suite checks larger
// results by validity, order and number. The later tests cover odd or missing replies and files
// that cannot be written.
TEST(Program, RooksOnTwoByTwo) {
  ScratchDir dir;
  const RunResult run = RunPlacements(dir.path(), "3\n2\n1\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Full);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFile(dir.file("MyFile")), "0 1 \n1 0 \n\n\n1 0 \n0 1 \n\n\n");
}

// Spaces separate the replies here, newlines in the rooks' test. The board with its first queen in
// column 2 comes first because "0 0 1 0" sorts before "0 1 0 0".
TEST(Program, QueensOnFourByFour) {
  ScratchDir dir;
  const RunResult run = RunPlacements(dir.path(), "1 4 1");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir.file("MyFile")), "0 0 1 0 \n1 0 0 0 \n0 0 0 1 \n0 1 0 0 \n\n\n"
                                          "0 1 0 0 \n0 0 0 1 \n1 0 0 0 \n0 0 1 0 \n\n\n");
}

// The replies are the piece's code, the size, then 1 for the maximum or 2 followed by a target;
// the numbers are what the run must produce from them.
struct Expected {
  std::string replies;
  int side, target, boards;
};

void PrintTo(const Expected& e, std::ostream* os) { *os << '"' << e.replies << '"'; }

class ProgramCounts : public testing::TestWithParam<Expected> {};

// Every written block is a whole board holding the target with no attacking pair, in
// increasing board index, and there are as many as the placement rules' table says.
TEST_P(ProgramCounts, WritesEveryQualifyingBoardOnce) {
  const Expected& e = GetParam();
  ScratchDir dir;
  const RunResult run = RunPlacements(dir.path(), e.replies);
  ASSERT_EQ(run.status, 0) << run.err;
  // stoi stops at the first space, so it yields the piece's code alone: 3 from "3 4 2 3".
  const auto blocks = ExpectWholeValidBlocks(ReadFile(dir.file("MyFile")),
                                             {std::stoi(e.replies), e.side, e.target});
  // The number alone would let a repeated board hide a missing one. The order check below rules
  // that out, as greater_equal also stops at two equal neighbours.
  EXPECT_EQ(static_cast<int>(blocks.size()), e.boards);
  // Cell by cell, top-left first, the text of a block spells its board index.
  EXPECT_EQ(std::adjacent_find(blocks.begin(), blocks.end(), std::greater_equal<>()), blocks.end())
      << "blocks out of board-index order";
}

// For example, "3 4 2 3" puts 3 rooks on 4 x 4: 4 choices of rows, 4 of columns and 6 pairings
// give 96.
INSTANTIATE_TEST_SUITE_P(
    Replies, ProgramCounts,
    testing::Values(Expected{"1 2 1", 2, 2, 0}, Expected{"2 2 1", 2, 1, 4},
                    Expected{"3 2 1", 2, 2, 2}, Expected{"4 2 1", 2, 2, 6},
                    Expected{"5 2 1", 2, 2, 4}, Expected{"1 4 1", 4, 4, 2},
                    Expected{"2 4 1", 4, 4, 79}, Expected{"3 4 1", 4, 4, 24},
                    Expected{"4 4 1", 4, 8, 6}, Expected{"5 4 1", 4, 6, 16},
                    Expected{"3 4 2 3", 4, 3, 96}, Expected{"3 4 2 -1", 4, -1, 0},
                    // A target of 0 is the empty board alone, not every attacked board.
                    Expected{"3 4 2 0", 4, 0, 1}, Expected{"2 2 2 0", 2, 0, 1},
                    // Sizes of 0 and below have one board, the one without cells.
                    Expected{"3 0 1", 0, 0, 1}, Expected{"2 -2 2 0", -2, 0, 1},
                    Expected{"2 -2 1", -2, 1, 0}, Expected{"5 0 1", 0, -2, 0}),
    [](const testing::TestParamInfo<Expected>& info) {
      // Test names may hold only letters, digits and underscores, so "3 4 2 -1" becomes
      // Replies3_4_2_m1, its minus sign kept as a letter.
      std::string name = "Replies";
      for (const char c : info.param.replies) {
        name += c == ' ' ? '_' : c == '-' ? 'm' : c;
      }
      return name;
    });

TEST(Program, InvalidFigureLeavesAnEmptyFile) {
  ScratchDir dir;
  // Old contents show that the file is emptied even when no search follows.
  WriteFile(dir.file("MyFile"), "boards of an earlier run\n");
  const RunResult run = RunPlacements(dir.path(), "7 4 1");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Full + NoFigure);
  EXPECT_EQ(ReadFile(dir.file("MyFile")), "");
}

TEST(Program, SizeAboveTheLargestIsAskedAgain) {
  ScratchDir dir;
  // The refused size uses up one reply, so 2 becomes the size and 1 the choice, giving the two
  // rook boards of 2 x 2.
  const RunResult run = RunPlacements(dir.path(), "3 " + std::to_string(LargestSize + 2) + " 2 1");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Figure + Size + " too big a board, the largest size is " +
                         std::to_string(LargestSize) + ", enter one more time " + Choice);
  EXPECT_EQ(ReadFile(dir.file("MyFile")), "0 1 \n1 0 \n\n\n1 0 \n0 1 \n\n\n");
}

TEST(Program, InputEndingEarlyFailsWithoutSearching) {
  ScratchDir dir;
  const RunResult run = RunPlacements(dir.path(), "3 4");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Figure + Size + Choice);
  EXPECT_EQ(run.err, "placements: the input ended before the dialogue was complete\n");
  EXPECT_EQ(ReadFile(dir.file("MyFile")), "");
}

TEST(Program, UnwritableFileFailsBeforeTheFirstPrompt) {
  ScratchDir dir;
  // A directory in the file's place makes opening it for writing fail, even for root, whom
  // permission bits would not stop.
  ASSERT_EQ(::mkdir(dir.file("MyFile").c_str(), 0755), 0);
  const RunResult run = RunPlacements(dir.path(), "3 2 1");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "placements: cannot create MyFile: Is a directory\n");
}

} // namespace
