// --check: one line saying whether MyFile is exactly the whole run or part, MyFile unchanged.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

std::size_t BlockOf(int side) { return static_cast<std::size_t>(side) * (2 * side + 1) + 2; }

// The line after the dialogue.
std::string LastLine(const std::string& out) {
  const std::size_t end = out.size() - 1;
  return out.substr(out.rfind('\n', end - 1) + 1, end - out.rfind('\n', end - 1) - 1);
}

struct Checked {
  std::string file; // MyFile before the check
  int status;       // 0 or 1
  std::string line; // the line it must print
};

// Every kind at and below the maximum on 6 x 6, the whole run and the middle one of three parts:
// the file whole, cut at a block edge, cut inside a block, without its last block, empty and
// another kind's.
TEST(CheckOption, SaysWhetherMyFileIsTheWholeRunOrPart) {
  const std::size_t block = BlockOf(6);
  for (const std::string replies : {"1 6 2 4", "2 6 2 5", "3 6 1", "4 6 2 5", "5 6 1"}) {
    for (const std::vector<std::string>& part :
         std::vector<std::vector<std::string>>{{}, {"--part", "2/3"}}) {
      SCOPED_TRACE(replies + (part.empty() ? "" : " as part 2/3"));
      ScratchDir dir;
      ASSERT_EQ(RunPlacements(dir.path(), replies, part).status, 0);
      const std::string whole = ReadFile(dir.file("MyFile"));
      const std::size_t boards = whole.size() / block;
      ASSERT_GE(boards, 2U);
      const std::string what = part.empty() ? "the whole run" : "the whole of part 2 of 3";
      const std::string option = part.empty() ? "" : " --part 2/3";
      const std::string other = replies[0] == '3' ? "2 6 2 5" : "3 6 1";
      ASSERT_EQ(RunPlacements(dir.path(), other).status, 0);
      const std::string another = ReadFile(dir.file("MyFile"));
      const std::size_t half = boards / 2;
      const auto shortOf = [&](std::size_t held) {
        std::string line = "MyFile stops short of " + what;
        line += " after " + Counted(held, "board");
        line += "; placements --resume" + option + " with the same replies continues it";
        return line;
      };
      const std::vector<Checked> cases = {
          {whole, 0, "MyFile holds " + what + ": " + Counted(boards, "board")},
          {whole.substr(0, half * block), 1, shortOf(half)},
          {whole.substr(0, whole.size() - block), 1, shortOf(boards - 1)},
          {whole.substr(0, half * block + 7), 1,
           "MyFile ends in a torn block of 7 bytes after " + Counted(half, "board") +
               "; placements --resume" + option +
               " with the same replies cuts it off and continues"},
          {"", 1, "MyFile is empty; placements" + option + " with the same replies writes it"},
      };
      std::vector<std::string> arguments = part;
      arguments.insert(arguments.begin(), "--check");
      for (const Checked& c : cases) {
        WriteFile(dir.file("MyFile"), c.file);
        const RunResult run = RunPlacements(dir.path(), replies, arguments);
        EXPECT_EQ(run.status, c.status) << c.line;
        EXPECT_EQ(LastLine(run.out), c.line);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(ReadFile(dir.file("MyFile")) == c.file) << "changed: " << c.line;
      }
      WriteFile(dir.file("MyFile"), another);
      const RunResult run = RunPlacements(dir.path(), replies, arguments);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(LastLine(run.out).rfind(
                    part.empty() ? "MyFile is not this run's: " : "MyFile is not this part's: ", 0),
                0U)
          << run.out;
      EXPECT_TRUE(ReadFile(dir.file("MyFile")) == another);
    }
  }
}

// A part's file checked as another part, and a part's file with the next part's first block
// appended: not this part's.
TEST(CheckOption, RefusesAPartWithBlocksOfAnother) {
  const std::string replies = "2 6 1";
  ScratchDir dir;
  std::vector<std::string> parts;
  for (int part = 1; part <= 3; ++part) {
    ASSERT_EQ(RunPlacements(dir.path(), replies, {"--part", std::to_string(part) + "/3"}).status,
              0);
    parts.push_back(ReadFile(dir.file("MyFile")));
  }
  const std::size_t block = BlockOf(6);
  for (const auto& [file, option] : std::vector<std::pair<std::string, std::string>>{
           {parts[0], "2/3"}, {parts[1] + parts[2].substr(0, block), "2/3"}}) {
    WriteFile(dir.file("MyFile"), file);
    const RunResult run = RunPlacements(dir.path(), replies, {"--check", "--part", option});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(LastLine(run.out).rfind("MyFile is not this part's: ", 0), 0U) << run.out;
  }
}

} // namespace
