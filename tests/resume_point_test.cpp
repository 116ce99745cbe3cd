// The resume point in the process: the first block held against the run's first board.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "board/chess_board.h"
#include "main/program.h"
#include "main/resume.h"
#include "rules/rules.h"
#include "search_support.h"

namespace {

std::string Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const char* path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A search that finds nothing until it is stopped, as queens' frontier does.
bool NeverFinds(const Case& /*puzzle*/, const BoardRange& /*range*/, const SearchLimits& limits,
                const BoardVisitor& /*visit*/, std::uint64_t* /*visited*/) {
  while (!limits.stop->load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Where the run's first board is not found in time, a first block that is a board of the run
// stands; where it is found, only the run's first board does.
TEST(ResumePoint, FirstBlockStandsWhenTheFirstBoardIsNotFoundInTime) {
  std::string dir = (std::filesystem::temp_directory_path() / "resume-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::string home = std::filesystem::current_path();
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  M = 4;
  N = 4;
  const PieceRow& kind = *FindPiece(3);
  const std::string rooks = SearchedFile(kind);
  const std::size_t block = BlockSize();
  Write("MyFile", rooks.substr(block, 3 * block + 7));
  std::ostringstream err;
  const std::optional<StartPoint> standing =
      ResumePoint(CaseOf(kind), err, NeverFinds, false, std::chrono::milliseconds(20));
  ASSERT_TRUE(standing.has_value()) << err.str();
  EXPECT_EQ(standing->held, 3U);
  EXPECT_FALSE(standing->complete);
  EXPECT_EQ(Read("MyFile"), rooks.substr(block, 3 * block + 7)) << "cut without being asked";
  EXPECT_FALSE(ResumePoint(CaseOf(kind), err, Walk, false, std::chrono::milliseconds(1000)));
  ASSERT_EQ(::chdir(home.c_str()), 0);
  std::filesystem::remove_all(dir);
}

} // namespace

namespace {

// An estimate of the whole run that the sizing of what is left must take the held boards from.
Estimate Backed(const Case& /*puzzle*/, const std::atomic<bool>* /*stop*/, int /*threads*/) {
  return {1000, true, 900, 1100, 500};
}
Estimate Unbacked(const Case& /*puzzle*/, const std::atomic<bool>* /*stop*/, int /*threads*/) {
  return {1000, false, 0, 0, 500};
}

// Where neither an exact count nor the walk answers, --count --resume gives the whole run's
// estimate, interval or lower bound less the boards the file holds, and cuts nothing.
TEST(ResumeCount, TheWholeRunsEstimateLessTheBoardsHeld) {
  struct Setup {
    Estimate (*estimate)(const ::Case&, const std::atomic<bool>*, int);
    std::string line;
  };
  // Kings on 8 x 8 at the maximum, 100 boards and a torn block held: blocks of 138 bytes.
  const Setup cases[] = {
      {Backed, "about 9.00e2 boards, about 1.24e5 bytes (95% between 8.00e2 and 1.00e3 boards), "
               "after the 100 boards MyFile holds"},
      {Unbacked, "at least 400 boards, at least 55200 bytes, after the 100 boards MyFile holds"}};
  std::string dir = (std::filesystem::temp_directory_path() / "resume-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::string home = std::filesystem::current_path();
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  M = 8;
  N = 16;
  const std::string kings = SearchedFile(*FindPiece(2)).substr(0, 100 * BlockSize() + 9);
  for (const Setup& c : cases) {
    Write("MyFile", kings);
    Counting counting;
    counting.exact = nullptr;
    counting.estimate = c.estimate;
    counting.walkSteps = 1000; // far too few for the rest of the run
    RunOptions options;
    options.count = true;
    options.resume = true;
    std::istringstream in("2 8 1");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunProgram(in, out, err, Walk, options, counting), 0) << err.str();
    EXPECT_EQ(out.str().substr(out.str().rfind('\n', out.str().size() - 2) + 1), c.line + "\n");
    EXPECT_EQ(Read("MyFile"), kings);
  }
  ASSERT_EQ(::chdir(home.c_str()), 0);
  std::filesystem::remove_all(dir);
}

} // namespace
