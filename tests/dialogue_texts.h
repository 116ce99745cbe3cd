// The dialogue's texts, written out as the user sees them, for the tests to expect.
#pragma once

#include <string>

#include "main/dialogue.h"

namespace texts {
inline const std::string Figure = "enter a figure 1-queen, 2-king, 3-rook , 4-horse or 5-elephant ";
inline const std::string Size = "\n enter a size of a board M - even number ";
inline const std::string Odd = " you need EVEN number, enter one more time ";
inline const std::string Choice = "\n choose  1- max amount or 2 - your amount of figures ";
inline const std::string Amount = "\n enter an amount of figures ";
inline const std::string TooMany = " too many figures, enter one more time ";
inline const std::string NoFigure = "NOOOOO";
inline const std::string NotWhole = " you need a whole number, enter one more time ";
inline const std::string TooBig = " too big a board, the largest size is " +
                                  std::to_string(LargestSize) + ", enter one more time ";
inline const std::string InputEnded =
    "placements: the input ended before the dialogue was complete\n";
// The three prompts every completed dialogue starts with.
inline const std::string Full = Figure + Size + Choice;
} // namespace texts
