#include "main/resume.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "board/board.h"
#include "count/boards_before.h"
#include "file/resume_file.h"
#include "format/figures.h"
#include "parts/cut_points.h"

namespace {

enum class FirstBoard { Found, NoBoard, NotInTime };

// Looks for the run's first board on a thread of its own for up to span; leaves it in first.
FirstBoard FindFirstBoard(const Case& puzzle, WalkFunction search, const BoardRange& part,
                          std::chrono::milliseconds span, Placement& first) {
  std::atomic<bool> stop{false};
  SearchLimits limits;
  limits.stop = &stop;
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  bool found = false;
  std::thread walker([&] {
    Placement board;
    bool any = false;
    const BoardVisitor take = [&](const Board& found) {
      board = PlacementOf(found);
      any = true;
      return false;
    };
    if (part.from || part.to) {
      Walk(puzzle, part, limits, take);
    } else {
      search(puzzle, {}, limits, take, nullptr);
    }
    const std::lock_guard<std::mutex> lock(mutex);
    first = std::move(board);
    found = any;
    done = true;
    ended.notify_one();
  });
  bool inTime = false;
  {
    std::unique_lock<std::mutex> lock(mutex);
    inTime = ended.wait_for(lock, span, [&] { return done; });
  }
  if (!inTime) {
    stop = true;
  }
  walker.join();
  // A walk stopped just as it found the board found it all the same.
  return found ? FirstBoard::Found : inTime ? FirstBoard::NoBoard : FirstBoard::NotInTime;
}

// What the number of blocks says against the run's counts: more than its total, or not the
// boards that its first and last blocks enclose; or nothing.
std::string CountFault(const Case& puzzle, std::uint64_t blocks, const Placement& first,
                       const Placement& last, const std::optional<mpz_class>& total) {
  const mpz_class held = static_cast<unsigned long>(blocks);
  if (total && held > *total) {
    return "it holds " + BoardsWord(blocks) + ", more than the " + total->get_str() + " of the run";
  }
  if (const std::optional<BoardsBefore> before = BoardsBefore::Make(puzzle)) {
    const mpz_class enclosed = before->Before(last) - before->Before(first) + 1;
    if (enclosed != held) {
      return "it holds " + BoardsWord(blocks) + " where its first and last blocks enclose " +
             Counted(enclosed.get_str(), "board") +
             " of the run: boards are missing or doubled, or the file mixes runs";
    }
  }
  return {};
}

// Whether the whole blocks of check stand where the run's boards do: the first the run's (or
// part's) first board, the last within the part, their number what the counts say; what does
// not fit, or nothing, with where the run goes on from in start.
std::string EndsFault(const Case& puzzle, WalkFunction search,
                      std::chrono::milliseconds firstBoardFor, const BoardRange& part,
                      const std::optional<mpz_class>& total, const FileCheck& check,
                      StartPoint& start) {
  const bool inPart = part.from || part.to;
  const Placement firstBlock = BlockPieces(check.first, puzzle.side);
  const Placement lastBlock = BlockPieces(check.last, puzzle.side);
  Placement first;
  const FirstBoard found = FindFirstBoard(puzzle, search, part, firstBoardFor, first);
  if ((found != FirstBoard::NotInTime && (found == FirstBoard::NoBoard || first != firstBlock)) ||
      (part.from && ComparePlacements(firstBlock, *part.from) < 0)) {
    return inPart ? "its first block is not the first board of this part"
                  : "its first block is not the first board of this run";
  }
  if (part.to && ComparePlacements(lastBlock, *part.to) >= 0) {
    return "its last block lies past the end of this part";
  }
  if (std::string fault = CountFault(puzzle, check.boards, firstBlock, lastBlock, total);
      !fault.empty()) {
    return fault;
  }
  start.from = PlacementAfter(lastBlock, puzzle.side > 0 ? puzzle.side : 0);
  // After the part's last board nothing of the part follows.
  start.complete = !start.from || (part.to && ComparePlacements(*start.from, *part.to) >= 0);
  return {};
}

} // namespace

BoardRange RestOf(const StartPoint& start, const BoardRange* part) {
  if (part != nullptr) {
    return {start.from ? start.from : part->from, part->to};
  }
  return {start.from, std::nullopt};
}

bool WalkRest(const Case& puzzle, WalkFunction search, const StartPoint& start,
              const BoardRange* part, const SearchLimits& limits, const BoardVisitor& visit) {
  if (start.complete) {
    return true;
  }
  if (part == nullptr && !start.from) {
    return search(puzzle, {}, limits, visit, nullptr);
  }
  return Walk(puzzle, RestOf(start, part), limits, visit);
}

// The boards of the run, or of its part, where they are counted exactly; else nothing.
std::optional<mpz_class> ExactTotal(const Case& puzzle, const RunOptions& options,
                                    const Counting& counting, const PartPlan* plan) {
  if (plan != nullptr) {
    const Sizing size = SizePart(*plan, options.part);
    return size.form == SizingForm::Exact ? std::optional<mpz_class>(size.boards) : std::nullopt;
  }
  return counting.exact != nullptr ? counting.exact(puzzle, nullptr, options.threads)
                                   : std::nullopt;
}

std::string PartOption(const RunOptions& options) {
  return options.parts > 1
             ? " --part " + std::to_string(options.part) + "/" + std::to_string(options.parts)
             : std::string();
}

std::string HowToGoOn(std::uint64_t boards, const RunOptions& options) {
  const std::string part = PartOption(options);
  if (boards == 0) {
    return std::string(SolutionFileName) + " holds no board: nothing was written, and placements" +
           part + " with the same replies starts over";
  }
  return std::string(SolutionFileName) + " holds " + BoardsWord(boards) + "; placements --resume" +
         part + " with the same replies continues it";
}

std::optional<StartPoint> ResumePoint(const Case& puzzle, std::ostream& err, WalkFunction search,
                                      bool cut, std::chrono::milliseconds firstBoardFor,
                                      const BoardRange& part, const std::optional<mpz_class>& total,
                                      std::string* refusal) {
  const FileCheck check = CheckSolutionFile(SolutionFileName, puzzle);
  auto refuse = [&err, refusal](const std::string& why) {
    if (refusal != nullptr) {
      *refusal = why;
    } else {
      err << "placements: cannot resume " << SolutionFileName << ": " << why << '\n';
    }
    return std::nullopt;
  };
  if (!check.refusal.empty()) {
    return refuse(check.refusal);
  }
  StartPoint start;
  start.held = check.boards;
  start.torn = cut ? 0 : check.torn;
  if (check.boards > 0) {
    if (const std::string fault =
            EndsFault(puzzle, search, firstBoardFor, part, total, check, start);
        !fault.empty()) {
      return refuse(fault);
    }
  }
  if (cut && check.torn > 0) {
    if (const int error =
            CutSolutionFile(SolutionFileName, check.boards * BlockSizeOf(puzzle.side))) {
      return refuse(std::string("cannot cut its torn last block: ") + std::strerror(error));
    }
    err << "placements: cut the torn last block of " << SolutionFileName << ", " << check.torn
        << " bytes\n";
  }
  return start;
}
