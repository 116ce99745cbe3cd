/*
 * Feeds reply strings to the dialogue through in-memory streams and compares everything it writes
 * with an expected text joined from the shared prompt constants. A table of cases drives one test
 * body, so a new behaviour needs only a new row. Each row also names how the dialogue must end.
 * When that end is a search, the body also checks the chosen kind, size and target, both in the
 * returned case and in the globals M and N.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "board/chess_board.h"
#include "dialogue_texts.h"
#include "main/dialogue.h"

namespace {

using namespace texts;

// Rows fill this by position, and the last three fields are all int, so swapping two of them still
// compiles. The name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct DialogueCase {
  std::string name;
  std::string input;
  std::string output;
  DialogueEnd end;
  int figure, size, target; // checked only when the dialogue ends in a search
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. It shows a failing row by its name.
void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

class DialogueRun : public testing::TestWithParam<DialogueCase> {};

TEST_P(DialogueRun, WritesExactlyTheDialogueTexts) {
  const DialogueCase& c = GetParam();
  std::istringstream in(c.input);
  std::ostringstream out;
  // M and N are globals that outlive a case; zeroing them keeps the values of an earlier row from
  // satisfying the checks below.
  M = N = 0;
  // Empty braces leave the kind pointer null, so a search reported without a kind is caught below.
  Case puzzle{};
  EXPECT_EQ(Dialogue(in, out, puzzle), c.end);
  EXPECT_EQ(out.str(), c.output);
  if (c.end == DialogueEnd::Search) {
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(puzzle.kind, nullptr);
    EXPECT_EQ(puzzle.kind->code, c.figure);
    EXPECT_EQ(M, c.size);
    EXPECT_EQ(N, c.target);
    EXPECT_EQ(puzzle.side, c.size);
    EXPECT_EQ(puzzle.target, c.target);
  }
}

// Two more than the limit keeps the limit's parity, so the reply meets the size check and not the
// odd-number one.
const std::string Big = std::to_string(LargestSize + 2);

// Targets follow from the kind's maximum unless the choice is 2: king on side -2 gives 4 / 4 = 1,
// elephant on side 4 gives 2 * 3 = 6. In "1 4 2 5 4", 5 queens exceed the maximum of 4 and are
// asked again, then 4 is taken. A target has no lower bound beyond the 32-bit range, hence the
// rows ending in -1 and INT32_MIN.
INSTANTIATE_TEST_SUITE_P(
    Replies, DialogueRun,
    testing::Values(
        DialogueCase{"RookMaximum", "3\n4\n1\n", Full, DialogueEnd::Search, 3, 4, 4},
        DialogueCase{"SeveralRepliesOnOneLine", "3 4 1", Full, DialogueEnd::Search, 3, 4, 4},
        DialogueCase{"OddSizesAskedAgain", "3 3 5 4 1", Figure + Size + Odd + Odd + Choice,
                     DialogueEnd::Search, 3, 4, 4},
        DialogueCase{"NegativeOddSize", "3 -3 4 1", Figure + Size + Odd + Choice,
                     DialogueEnd::Search, 3, 4, 4},
        DialogueCase{"ZeroAndNegativeEvenSizes", "2 -2 1", Full, DialogueEnd::Search, 2, -2, 1},
        DialogueCase{"SizeAboveTheLargest", "1 " + Big + " -" + Big + " 4 1",
                     Figure + Size + TooBig + TooBig + Choice, DialogueEnd::Search, 1, 4, 4},
        DialogueCase{"OwnAmountTooManyThenAccepted", "1 4 2 5 4", Full + Amount + TooMany,
                     DialogueEnd::Search, 1, 4, 4},
        DialogueCase{"OwnAmountBelowZeroAccepted", "3 4 2 -1", Full + Amount, DialogueEnd::Search,
                     3, 4, -1},
        DialogueCase{"ChoiceZeroMeansMaximum", "4 4 0", Full, DialogueEnd::Search, 4, 4, 8},
        DialogueCase{"ChoiceSevenMeansMaximum", "5 4 7", Full, DialogueEnd::Search, 5, 4, 6},
        DialogueCase{"InvalidFigureAfterThreePrompts", "7 4 1", Full + NoFigure,
                     DialogueEnd::NoSuchFigure, 0, 0, 0},
        DialogueCase{"InvalidFigureAsksNoAmount", "0 4 2 3", Full + NoFigure,
                     DialogueEnd::NoSuchFigure, 0, 0, 0},
        DialogueCase{"WordsAndFractionsAskedAgain", "rook 3 4.5 4 x1 2 +3",
                     Figure + NotWhole + Size + NotWhole + Choice + NotWhole + Amount,
                     DialogueEnd::Search, 3, 4, 3},
        DialogueCase{"OutsideThe32BitRange", "3 99999999999 4 2 -2147483649 2147483647",
                     Figure + Size + NotWhole + Choice + Amount + NotWhole + TooMany,
                     DialogueEnd::InputEnded, 0, 0, 0},
        // Leading zeros are read past, however many, and a sign may stand before them; a
        // second sign, or a sign or a zero out of place, is refused.
        DialogueCase{"LeadingZerosAndSigns",
                     "00000000000000000000003 -000000000000000000000000000000004 +02 "
                     "+00000000000000000000000000000000002147483648 "
                     "-00000000000000000000000000000000002147483648",
                     Full + Amount + NotWhole, DialogueEnd::Search, 3, -4, INT32_MIN},
        DialogueCase{"SignsAndZerosOutOfPlace", "+-3 -+3 --3 ++3 + - 3-3 0-3 00+3 03+ 3 4 1",
                     Figure + NotWhole + NotWhole + NotWhole + NotWhole + NotWhole + NotWhole +
                         NotWhole + NotWhole + NotWhole + NotWhole + Size + Choice,
                     DialogueEnd::Search, 3, 4, 4},
        DialogueCase{"InputEndsAtOnce", "", Figure, DialogueEnd::InputEnded, 0, 0, 0},
        DialogueCase{"InputEndsAtTheSize", "3\n", Figure + Size, DialogueEnd::InputEnded, 0, 0, 0},
        DialogueCase{"InputEndsWhileTheSizeIsOdd", "3 5", Figure + Size + Odd,
                     DialogueEnd::InputEnded, 0, 0, 0},
        DialogueCase{"InputEndsAtTheChoice", "3 4 \n", Figure + Size + Choice,
                     DialogueEnd::InputEnded, 0, 0, 0},
        DialogueCase{"InputEndsAfterAWord", "3 4 word", Full + NotWhole, DialogueEnd::InputEnded, 0,
                     0, 0},
        DialogueCase{"InputEndsWhileTooMany", "3 4 2 9", Full + Amount + TooMany,
                     DialogueEnd::InputEnded, 0, 0, 0}),
    [](const testing::TestParamInfo<DialogueCase>& info) { return info.param.name; });

} // namespace
