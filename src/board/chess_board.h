// The process's board, its size and target, the decoder and the writer of one board: the names
// the dialogue, the validators and the exhaustive scan share. The search, the counts and the
// runs take what they need as arguments and include none of this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/board.h"

// Board side: rows = columns; a size of 0 or below is a board with no cells.
extern std::int32_t M;
// Number of pieces a board must hold to be written.
extern std::int32_t N;
// Running piece count of the current board, kept by the validators.
extern std::int32_t sum;
// The board the validators, print and the decoder work on, of side M.
extern Board ChessBoard;

// Gives ChessBoard M rows of M empty cells (none when M <= 0).
void ClearBoard();

// Overwrites every cell from board index k: bit M*M-1-(x*M+y) of k is cell (x, y);
// higher bits are ignored. Provides the storage on first use.
void ChessBoards(std::uint64_t k);

// Bytes in the block of a board of side M whose cells are all 0 or 1.
std::size_t BlockSize();

// FormatBoard of ChessBoard, when it has side M.
bool FormatBlock(char* out);

// Appends the current board as one block ("0 "/"1 " per cell, a line end per row, two
// line ends after the last) to filename with a single write. Returns 0 or the errno of
// the failure; a failed write leaves the file as it was before.
int print(const char* filename);
