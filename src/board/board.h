// A board as cells and its block in the solution file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A board's cells, board[x][y]: row x, column y; only the value 1 is a piece.
using Board = std::vector<std::vector<std::int32_t>>;

// A board of side side with every cell empty; no cells for a side of 0 or below.
Board EmptyBoard(int side);

// The solution file every run writes, relative to the working directory.
inline constexpr char SolutionFileName[] = "MyFile";

// Bytes in the block of a board of side side whose cells are all 0 or 1.
std::size_t BlockSizeOf(int side);

// Writes board's block into out, which holds BlockSizeOf(board's side) bytes. False, with out
// unchanged, when a cell is neither 0 nor 1 (its block would have another size).
bool FormatBoard(const Board& board, char* out);

// Appends block to filename with one open, one write and one close. Returns 0 or the errno of
// the failure; a failed write leaves the file as it was before.
int AppendBlock(const char* filename, std::string_view block);

// Creates or empties filename. Returns 0 or the errno of the failure.
int ResetSolutionFile(const char* filename);
