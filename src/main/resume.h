// Where a run starts: at its first board, or after the boards the solution file holds.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "main/program.h"
#include "search/range.h"

struct PartPlan;

struct StartPoint {
  std::uint64_t held = 0;        // whole boards of this run the file holds
  std::optional<Placement> from; // the first board to look at; none: the run's first
  bool complete = false;         // the file ends at the last board of the order: nothing follows
  std::uint64_t torn = 0;        // bytes of a torn block after the whole ones (not cut)
};

// How long the search may look for the run's first board, to hold the file's first block
// against; past it a first block that is a board of this run stands.
inline constexpr std::chrono::milliseconds FirstBoardFor{1000};

// Checks the solution file as the start of the run of puzzle, or of the
// part of it that part covers, and, when cut, takes a torn last block off with one line on err.
// The point to start from, or nothing after one line on err saying what does not fit; a
// refused file is left as it was.
// Where the number of the run's (or part's) boards is known exactly (total), a file that holds
// more is refused; where the boards before any board can be counted, the file must hold exactly
// those that its first and last blocks enclose. refusal, when given, takes what does not fit
// (without the line's lead) instead of err.
std::optional<StartPoint>
ResumePoint(const Case& puzzle, std::ostream& err, WalkFunction search, bool cut,
            std::chrono::milliseconds firstBoardFor = FirstBoardFor, const BoardRange& part = {},
            const std::optional<mpz_class>& total = std::nullopt, std::string* refusal = nullptr);

// The stretch of the order a run has left: the part's (or the whole order) from start's board
// on.
BoardRange RestOf(const StartPoint& start, const BoardRange* part);

// Walks what a run has left, handing each board to visit: the part's stretch of the order, or
// the whole order, from start's board on; nothing once the file is complete. False when visit
// or the limits ended the walk early.
bool WalkRest(const Case& puzzle, WalkFunction search, const StartPoint& start,
              const BoardRange* part, const SearchLimits& limits, const BoardVisitor& visit);

// What a run that ends early says of the file: how many boards it holds and the whole command
// that goes on from there (with the part it writes), or that nothing was written.
std::string HowToGoOn(std::uint64_t boards, const RunOptions& options);

// The boards of the run, or of its part in plan, where they are counted exactly; else nothing.
std::optional<mpz_class> ExactTotal(const Case& puzzle, const RunOptions& options,
                                    const Counting& counting, const PartPlan* plan);

// " --part K/N" for a run in parts, else nothing.
std::string PartOption(const RunOptions& options);
