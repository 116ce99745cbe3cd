// A board as cells, its block in the solution file; the process's board, its size and target,
// the decoder and the solution file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Board side: rows = columns; a size of 0 or below is a board with no cells.
extern std::int32_t M;
// Number of pieces a board must hold to be written.
extern std::int32_t N;
// Running piece count of the current board, kept by the validators.
extern std::int32_t sum;
// A board's cells, board[x][y]: row x, column y; only the value 1 is a piece.
using Board = std::vector<std::vector<std::int32_t>>;
// The board the validators, print and the decoder work on, of side M.
extern Board ChessBoard;

// The solution file every run writes, relative to the working directory.
inline constexpr char SolutionFileName[] = "MyFile";

// Gives ChessBoard M rows of M empty cells (none when M <= 0).
void ClearBoard();

// Overwrites every cell from board index k: bit M*M-1-(x*M+y) of k is cell (x, y);
// higher bits are ignored. Provides the storage on first use.
void ChessBoards(std::uint64_t k);

// Bytes in the block of a board of side side whose cells are all 0 or 1; of side M.
std::size_t BlockSizeOf(int side);
std::size_t BlockSize();

// Writes board's block into out, which holds BlockSizeOf(board's side) bytes. False, with out
// unchanged, when a cell is neither 0 nor 1 (its block would have another size).
bool FormatBoard(const Board& board, char* out);
// FormatBoard of ChessBoard, when it has side M.
bool FormatBlock(char* out);

// Appends the current board as one block ("0 "/"1 " per cell, a line end per row, two
// line ends after the last) to filename with a single write. Returns 0 or the errno of
// the failure; a failed write leaves the file as it was before.
int print(const char* filename);

// Appends block to filename with one open, one write and one close. Returns 0 or the errno of
// the failure; a failed write leaves the file as it was before.
int AppendBlock(const char* filename, std::string_view block);

// Creates or empties filename. Returns 0 or the errno of the failure.
int ResetSolutionFile(const char* filename);
