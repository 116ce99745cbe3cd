// --threads: the search on several threads writes the file of one search, byte for byte.
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/chess_board.h"
#include "file/block_writer.h"
#include "main/ordered_search.h"
#include "rules/rules.h"
#include "search_support.h"
#include "test_support.h"

namespace {

std::size_t BlockOf(int side) { return static_cast<std::size_t>(side) * (2 * side + 1) + 2; }

// The file of a run with these arguments and replies.
std::string FileOf(const std::string& replies, const std::vector<std::string>& arguments) {
  ScratchDir dir;
  const RunResult run = RunPlacements(dir.path(), replies, arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  return ReadFile(dir.file("MyFile"));
}

// Every kind at and below its maximum, whole runs and parts: the same bytes at 2, 3 and 8
// threads as at 1. Queens and rooks search side by side; the other kinds keep one search
// thread.
TEST(Threads, TheFileIsTheSameWhateverTheirNumber) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
      {"1 8 1", {}},
      {"1 8 2 7", {}},
      {"1 10 2 2", {}},
      {"3 6 1", {}},
      {"3 6 2 5", {}},
      {"3 2 1", {}},
      {"1 4 2 3", {}},
      {"2 6 1", {}},
      {"4 6 2 5", {}},
      {"5 6 1", {}},
      {"1 10 1", {"--part", "2/3"}},
      {"1 10 2 8", {"--part", "1/4"}},
      {"1 10 2 8", {"--part", "4/4"}},
      {"3 8 1", {"--part", "3/5"}}};
  for (const auto& [replies, extra] : runs) {
    std::vector<std::string> one = extra;
    one.insert(one.end(), {"--threads", "1"});
    const std::string expected = FileOf(replies, one);
    ASSERT_FALSE(expected.empty()) << replies;
    for (const char* threads : {"2", "3", "8"}) {
      std::vector<std::string> many = extra;
      many.insert(many.end(), {"--threads", threads});
      EXPECT_TRUE(FileOf(replies, many) == expected) << replies << " on " << threads;
    }
  }
}

// Stopped while the threads search: whole blocks, in order, with nothing after a gap (the first
// blocks of the one-thread file); resumed, the whole run's bytes.
TEST(Threads, AStopLeavesTheFirstBlocksInOrder) {
  const std::string replies = "1 14 1";
  const std::string whole = FileOf(replies, {"--threads", "1"});
  ScratchDir dir;
  ASSERT_EQ(StopOnceWritten(dir.path(), replies, SIGINT, {"--threads", "4"}), 128 + SIGINT)
      << "the run ended before it was stopped";
  const std::string stopped = ReadFile(dir.file("MyFile"));
  ASSERT_LT(stopped.size(), whole.size());
  EXPECT_EQ(stopped.size() % BlockOf(14), 0U);
  EXPECT_TRUE(whole.compare(0, stopped.size(), stopped) == 0) << "not the first blocks in order";
  const RunResult resumed = RunPlacements(dir.path(), replies, {"--resume", "--threads", "4"});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_TRUE(ReadFile(dir.file("MyFile")) == whole);
}

// The pieces cut at every row of the board, searched by 1 to 8 threads, written in order: the
// file of one search, also where most pieces hold no board (queens at the maximum) and where
// boards end above the cutting row (few pieces).
TEST(OrderedSearch, EveryCutAndThreadCountWritesTheOneSearchsFile) {
  struct Setup {
    int code, side, target;
  };
  for (const Setup c :
       {Setup{1, 8, 8}, Setup{1, 10, 10}, Setup{1, 8, 3}, Setup{3, 6, 6}, Setup{3, 6, 2}}) {
    M = c.side;
    N = c.target;
    const PieceRow& kind = *FindPiece(c.code);
    const std::string expected = SearchedFile(kind);
    for (int rows = 1; rows < c.side; ++rows) {
      for (const int threads : {1, 2, 3, 8}) {
        ScratchDir dir;
        const std::string file = dir.file("MyFile");
        std::vector<SearchWatch> watches(static_cast<std::size_t>(threads));
        {
          BlockWriter writer(file.c_str(), BlockSize());
          EXPECT_TRUE(OrderedSearch(CaseOf(kind), {}, watches, writer, rows));
          EXPECT_EQ(writer.Finish(), 0);
        }
        EXPECT_TRUE(ReadFile(file) == expected) << kind.name << ' ' << c.side << ' ' << c.target
                                                << ", rows " << rows << ", threads " << threads;
      }
    }
  }
}

// Stretches of the order (a resumed run's rest, a part), cut at the prefixes of two rows and
// searched by 1 and 3 threads: the bytes of the one search of that stretch, and a board found
// exactly where that holds one. Ends on a board,
// between boards (a board with its last piece taken off) and on a prefix's first cells alone.
TEST(OrderedSearch, ARangeWritesTheOneSearchsStretch) {
  struct Setup {
    int code, side, target;
  };
  for (const Setup c : {Setup{1, 8, 8}, Setup{1, 8, 4}, Setup{3, 6, 6}}) {
    M = c.side;
    N = c.target;
    const PieceRow& kind = *FindPiece(c.code);
    std::vector<Placement> boards;
    Walk(CaseOf(kind), {}, {}, [&boards](const Board& board) {
      boards.push_back(PlacementOf(board));
      return true;
    });
    ASSERT_GT(boards.size(), 8U);
    const std::size_t last = boards.size() - 1;
    Placement between = boards[last / 3];
    between.pop_back();
    const Placement firstCells(boards[last / 2].begin(), boards[last / 2].begin() + 2);
    const std::vector<BoardRange> ranges = {{boards[1], std::nullopt},
                                            {std::nullopt, boards[last]},
                                            {boards[last / 4], boards[last / 4 * 3]},
                                            {between, firstCells},
                                            {firstCells, std::nullopt},
                                            {boards[last / 2], boards[last / 2]},
                                            {boards[last], std::nullopt}};
    for (std::size_t at = 0; at < ranges.size(); ++at) {
      std::string expected;
      Walk(CaseOf(kind), ranges[at], {}, [&expected](const Board& board) {
        std::string block(BlockSize(), '\0');
        FormatBoard(board, block.data());
        expected += block;
        return true;
      });
      for (const int rows : {1, c.side / 2}) {
        for (const int threads : {1, 3}) {
          ScratchDir dir;
          const std::string file = dir.file("MyFile");
          std::vector<SearchWatch> watches(static_cast<std::size_t>(threads));
          WriteFile(file, ""); // as the program's reset leaves it: an empty range writes nothing
          {
            BlockWriter writer(file.c_str(), BlockSize());
            EXPECT_TRUE(OrderedSearch(CaseOf(kind), ranges[at], watches, writer, rows));
            EXPECT_EQ(writer.Finish(), 0);
          }
          EXPECT_TRUE(ReadFile(file) == expected)
              << kind.name << ' ' << c.side << ' ' << c.target << ", range " << at << ", rows "
              << rows << ", threads " << threads;
          EXPECT_EQ(BoardInRange(CaseOf(kind), ranges[at], threads, rows), !expected.empty())
              << kind.name << ' ' << c.side << ' ' << c.target << ", range " << at;
        }
      }
    }
  }
}

// --count, of whole runs (counted exactly by a method that shares its work, estimated) and of a
// part (planned on the threads): the same line at every thread count.
TEST(Threads, CountLinesAreTheSameWhateverTheirNumber) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> counts = {
      {"1 14 1", {"--count"}}, {"2 20 1", {"--count"}}, {"1 24 1", {"--count", "--part", "3/8"}}};
  for (const auto& [replies, arguments] : counts) {
    ScratchDir dir;
    std::string first;
    for (const char* threads : {"1", "3", "8"}) {
      std::vector<std::string> with = arguments;
      with.insert(with.end(), {"--threads", threads});
      const RunResult run = RunPlacements(dir.path(), replies, with);
      EXPECT_EQ(run.status, 0) << run.err;
      const std::string line = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
      EXPECT_NE(line.find("boards"), std::string::npos) << line;
      if (first.empty()) {
        first = line;
      }
      EXPECT_EQ(line, first) << replies << " on " << threads;
    }
  }
}

// A thread count that is not one.
TEST(Threads, ABadCountIsRefused) {
  ScratchDir dir;
  for (const std::string count : {"0", "x", "1025", ""}) {
    const RunResult run = RunPlacements(dir.path(), "3 2 1", {"--threads", count});
    EXPECT_EQ(run.status, 2) << count;
    EXPECT_EQ(run.err,
              "placements: bad thread count '" + count + "'; --threads N wants 1 <= N <= 1024\n");
    EXPECT_EQ(ReadFile(dir.file("MyFile")), "<missing>");
  }
}

} // namespace
