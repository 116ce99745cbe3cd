// The one board of the process, its size and target, the decoder and the solution file.
#pragma once

#include <cstdint>
#include <vector>

// Board side: rows = columns; a size of 0 or below is a board with no cells.
extern std::int32_t M;
// Number of pieces a board must hold to be written.
extern std::int32_t N;
// Running piece count of the current board, kept by the validators.
extern std::int32_t sum;
// Cells addressed ChessBoard[x][y], row x, column y; only the value 1 is a piece.
extern std::vector<std::vector<std::int32_t>> ChessBoard;

// The solution file every run writes, relative to the working directory.
inline constexpr char SolutionFileName[] = "MyFile";

// Gives ChessBoard M rows of M empty cells (none when M <= 0).
void ClearBoard();

// Overwrites every cell from board index k: bit M*M-1-(x*M+y) of k is cell (x, y);
// higher bits are ignored. Provides the storage on first use.
void ChessBoards(std::uint64_t k);

// Appends the current board as one block ("0 "/"1 " per cell, a line end per row, two
// line ends after the last) to filename with a single write. Returns 0 or the errno of
// the failure; a failed write leaves the file as it was before.
int print(const char* filename);

// Creates or empties filename. Returns 0 or the errno of the failure.
int ResetSolutionFile(const char* filename);
