// How large a board can be.
#pragma once

// Bits in a mask of a row, or of one colour's diagonals: the largest side.
inline constexpr int MaskBits = 64;
