// --resume: a file cut anywhere continues to the bytes of a whole run; a file that is not the
// run's is refused and left as it was.
#include <csignal>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/board.h"
#include "rules/rules.h"
#include "test_support.h"

namespace {

std::size_t BlockOf(int side) {
  const std::size_t m = side > 0 ? static_cast<std::size_t>(side) : 0;
  return m * (2 * m + 1) + 2;
}

struct Cut {
  std::string replies;
  int side;
};

void PrintTo(const Cut& r, std::ostream* os) { *os << '"' << r.replies << '"'; }

class ResumeCut : public testing::TestWithParam<Cut> {};

// The whole run's file cut at the start, at its end, at random block edges and inside random
// blocks (three seeds), then sized with --count: the boards after the whole blocks; then
// resumed: the bytes of the whole run, and one line on stderr exactly when a torn block was cut.
TEST_P(ResumeCut, EndsWithTheWholeRunsBytes) {
  const Cut& run = GetParam();
  ScratchDir dir;
  ASSERT_EQ(RunPlacements(dir.path(), run.replies).status, 0);
  const std::string whole = ReadFile(dir.file("MyFile"));
  const std::size_t block = BlockOf(run.side);
  const std::size_t boards = whole.size() / block;
  std::vector<std::size_t> cuts = {0, whole.size()};
  for (unsigned seed = 1; seed <= 3; ++seed) {
    std::mt19937 random(seed);
    cuts.push_back(std::uniform_int_distribution<std::size_t>(0, boards)(random) * block);
    if (boards > 0) {
      const std::size_t inside = std::uniform_int_distribution<std::size_t>(1, block - 1)(random);
      cuts.push_back(std::uniform_int_distribution<std::size_t>(0, boards - 1)(random) * block +
                     inside);
    }
  }
  for (const std::size_t cut : cuts) {
    WriteFile(dir.file("MyFile"), whole.substr(0, cut));
    // Sized first: what is left after the whole blocks, with nothing cut.
    const RunResult sized = RunPlacements(dir.path(), run.replies, {"--count", "--resume"});
    const std::size_t held = cut / block;
    const std::size_t left = boards - held;
    EXPECT_EQ(sized.out.substr(sized.out.rfind('\n', sized.out.size() - 2) + 1),
              Counted(left, "board") + ", " + Counted(left * block, "byte") +
                  (held > 0 ? ", after the " + Counted(held, "board") + " MyFile holds" : "") +
                  "\n")
        << "cut at " << cut;
    EXPECT_EQ(ReadFile(dir.file("MyFile")).size(), cut) << "changed by --count";
    const RunResult resumed = RunPlacements(dir.path(), run.replies, {"--resume"});
    EXPECT_EQ(resumed.status, 0) << "cut at " << cut << ": " << resumed.err;
    EXPECT_TRUE(ReadFile(dir.file("MyFile")) == whole) << "cut at " << cut;
    const std::size_t torn = cut % block;
    EXPECT_EQ(resumed.err, torn == 0 ? ""
                                     : "placements: cut the torn last block of MyFile, " +
                                           std::to_string(torn) + " bytes\n")
        << "cut at " << cut;
  }
}

// Every kind at its maximum and below it; a side of 0, whose one board is two line ends.
INSTANTIATE_TEST_SUITE_P(Kinds, ResumeCut,
                         testing::Values(Cut{"1 8 1", 8}, Cut{"1 6 2 4", 6}, Cut{"2 6 1", 6},
                                         Cut{"2 6 2 3", 6}, Cut{"3 6 1", 6}, Cut{"3 6 2 4", 6},
                                         Cut{"4 6 1", 6}, Cut{"4 6 2 3", 6}, Cut{"5 6 1", 6},
                                         Cut{"5 6 2 3", 6}, Cut{"3 0 1", 0}),
                         [](const testing::TestParamInfo<Cut>& info) {
                           std::string name = "Replies";
                           for (const char c : info.param.replies) {
                             name += c == ' ' ? '_' : c;
                           }
                           return name;
                         });

// The whole file of replies as a fresh run writes it.
std::string WholeRun(const std::string& replies) {
  ScratchDir dir;
  EXPECT_EQ(RunPlacements(dir.path(), replies).status, 0);
  return ReadFile(dir.file("MyFile"));
}

// A part of a run (3 parts) cut at a block edge and inside a block, then resumed as that part:
// the part's own bytes, sized as what is left of the part; a part's file resumed as another part
// is refused and left as it was.
TEST(ResumePart, EndsWithThePartsBytes) {
  for (const Cut& run : {Cut{"1 6 1", 6}, Cut{"2 6 2 5", 6}, Cut{"4 6 1", 6}, Cut{"5 6 2 5", 6}}) {
    SCOPED_TRACE(run.replies);
    const std::size_t block = BlockOf(run.side);
    ScratchDir dir;
    std::vector<std::string> parts;
    for (int part = 1; part <= 3; ++part) {
      const std::string option = "--part=" + std::to_string(part) + "/3";
      ASSERT_EQ(RunPlacements(dir.path(), run.replies, {option}).status, 0);
      parts.push_back(ReadFile(dir.file("MyFile")));
      const std::size_t boards = parts.back().size() / block;
      std::mt19937 random(static_cast<unsigned>(part));
      std::vector<std::size_t> cuts = {0};
      if (boards > 0) {
        cuts.push_back(std::uniform_int_distribution<std::size_t>(1, boards)(random) * block);
        cuts.push_back(std::uniform_int_distribution<std::size_t>(0, boards - 1)(random) * block +
                       std::uniform_int_distribution<std::size_t>(1, block - 1)(random));
      }
      for (const std::size_t cut : cuts) {
        WriteFile(dir.file("MyFile"), parts.back().substr(0, cut));
        const std::size_t held = cut / block;
        const RunResult sized =
            RunPlacements(dir.path(), run.replies, {"--count", "--resume", option});
        const std::string line = sized.out.substr(sized.out.rfind('\n', sized.out.size() - 2) + 1);
        if (line.rfind("about", 0) != 0 && line.rfind("at least", 0) != 0) {
          EXPECT_EQ(line.substr(0, line.find(' ')), std::to_string(boards - held))
              << "part " << part << " cut at " << cut << ": " << line;
        }
        const RunResult resumed = RunPlacements(dir.path(), run.replies, {"--resume", option});
        EXPECT_EQ(resumed.status, 0) << "part " << part << " cut at " << cut << ": " << resumed.err;
        EXPECT_TRUE(ReadFile(dir.file("MyFile")) == parts.back())
            << "part " << part << " cut at " << cut;
      }
    }
    ASSERT_EQ(parts[0].size() + parts[1].size() + parts[2].size(), WholeRun(run.replies).size());
    // Each nonempty part's file resumed as the part after it or before it.
    for (int part = 1; part <= 3; ++part) {
      if (parts[part - 1].empty()) {
        continue;
      }
      for (const int other : {part - 1, part + 1}) {
        if (other < 1 || other > 3) {
          continue;
        }
        WriteFile(dir.file("MyFile"), parts[part - 1]);
        const RunResult refused = RunPlacements(
            dir.path(), run.replies, {"--resume", "--part=" + std::to_string(other) + "/3"});
        EXPECT_EQ(refused.status, 1) << "part " << part << " as " << other;
        EXPECT_NE(refused.err.find("this part"), std::string::npos) << refused.err;
        EXPECT_TRUE(ReadFile(dir.file("MyFile")) == parts[part - 1]) << "part " << part;
      }
    }
  }
}

struct Refusal {
  const char* name;
  std::string file; // MyFile before the run
  std::string why;  // what the line on stderr must name
  std::string replies = "2 4 1";
};

// Each refusal: exit status 1, one line naming what does not fit, MyFile's bytes as they were.
TEST(ResumeRefuses, WhatIsNotThisRunsFileAndLeavesItAlone) {
  // Kings on 4 x 4 at the maximum (blocks of 38 bytes) are the run resumed.
  const std::string kings = WholeRun("2 4 1");
  const std::size_t block = BlockOf(4);
  const std::string first = kings.substr(0, block);
  const std::string second = kings.substr(block, block);
  std::string badCharacter = kings.substr(0, 3 * block);
  badCharacter[2] = '2';
  std::string badLast = kings.substr(0, 3 * block);
  badLast[2 * block + 1] = 'x';
  // Three kings where four are asked: the first board of the run with one king fewer.
  const std::string threeKings = WholeRun("2 4 2 3").substr(0, block);
  // Four kings, two of them side by side.
  const std::string attacking = "1 1 0 0 \n0 0 0 0 \n1 0 1 0 \n0 0 0 0 \n\n\n";
  // Sides 6 (80-byte blocks): 19 blocks of 4 x 4 in length.
  const std::string sideSix = WholeRun("2 6 1").substr(0, 19 * block);
  const std::string kings6 = WholeRun("2 6 1");
  const std::size_t block6 = BlockOf(6);
  // Kings and rooks of 6 x 6 appended by two runs at once: a rook's block after every
  // seventh king's.
  std::string mixed;
  const std::string rooks6 = WholeRun("3 6 1");
  for (std::size_t at = 0, rook = 0; at < kings6.size(); at += block6) {
    mixed += kings6.substr(at, block6);
    if (at / block6 % 7 == 6 && at + block6 < kings6.size()) {
      mixed += rooks6.substr(rook++ * block6, block6);
    }
  }
  const std::string elephants = WholeRun("5 8 2 4");
  const std::size_t block8 = BlockOf(8);
  const std::vector<Refusal> refusals = {
      {"WrongCharacter", badCharacter,
       "its first block is not a board of 4 x 4 ('2' at its byte 3)"},
      {"WrongLastBlock", badLast, "its last block is not a board of 4 x 4 ('x' at its byte 2)"},
      {"AnotherSide", sideSix, "its first block is not a board of 4 x 4"},
      {"AnotherSideTorn", WholeRun("2 6 1").substr(0, 100), "is not a board of 4 x 4"},
      {"TornTailNotABoard", first + "0 1 x", "its last 5 bytes are not the start of a board"},
      {"FewerPieces", threeKings + kings.substr(block, block), "holds 3 pieces, not 4"},
      {"Attacking", attacking, "holds pieces that attack each other"},
      {"NotTheFirstBoard", second + kings.substr(2 * block, block),
       "its first block is not the first board of this run"},
      {"LastBeforeFirst", second + kings.substr(2 * block, block) + first,
       "its last block does not come after its first"},
      {"RepeatedBoard", first + first, "its last block does not come after its first"},
      // Queens' boards are rooks' boards too, but not the rooks' run.
      {"AnotherKindsRun", WholeRun("1 4 1"), "its first block is not the first board of this run",
       "3 4 1"},
      // Rooks' first board has queens on one diagonal.
      {"AnotherKindsBoards", WholeRun("3 4 1"), "holds pieces that attack each other", "1 4 1"},
      {"NoBoardInThisRun", "\n\n", "holds 0 pieces, not -1", "3 0 2 -1"},
      // First and last blocks right, what lies between not: the whole run twice, a board
      // missing or doubled (counted exactly for kings), another run's boards between this
      // run's, a hole of zeros as a sparse file has, another kind's boards (elephants'
      // first boards are horses' first boards too).
      {"WholeRunTwice", kings6 + kings6, "does not come after the blocks before it", "2 6 1"},
      {"BoardMissing", kings6.substr(0, 40 * block6) + kings6.substr(41 * block6),
       "where its first and last blocks enclose", "2 6 1"},
      {"BoardDoubled", kings6.substr(0, 41 * block6) + kings6.substr(40 * block6, 160 * block6),
       "where its first and last blocks enclose", "2 6 1"},
      {"RunsMixed", mixed, "its block", "2 6 1"},
      {"Zeros",
       kings6.substr(0, block6) + std::string(500 * block6, '\0') +
           kings6.substr(kings6.size() - block6),
       "is not a board of 6 x 6 (byte 0 at its byte 1)", "2 6 1"},
      {"ElephantsAsHorses", elephants.substr(0, 1000 * block8), "", "4 8 2 4"},
      {"MoreThanTheRun", kings + kings.substr(kings.size() - block), "more than the 79 of the run",
       "2 4 2 4"},
  };
  for (const Refusal& refusal : refusals) {
    ScratchDir dir;
    WriteFile(dir.file("MyFile"), refusal.file);
    const RunResult run = RunPlacements(dir.path(), refusal.replies, {"--resume"});
    EXPECT_EQ(run.status, 1) << refusal.name;
    EXPECT_EQ(run.err.rfind("placements: cannot resume MyFile: ", 0), 0U) << refusal.name;
    EXPECT_NE(run.err.find(refusal.why), std::string::npos) << refusal.name << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << refusal.name << ": " << run.err;
    EXPECT_TRUE(ReadFile(dir.file("MyFile")) == refusal.file) << refusal.name;
  }
}

// --progress counts the boards that were in the file: the last line gives the whole file's.
TEST(ResumeEndToEnd, ProgressCountsTheBoardsAlreadyThere) {
  const std::string whole = WholeRun("3 6 1");
  ScratchDir dir;
  WriteFile(dir.file("MyFile"), whole.substr(0, whole.size() / 2));
  const RunResult run = RunPlacements(dir.path(), "3 6 1", {"--resume", "--progress"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err.rfind("placements: " + std::to_string(whole.size() / BlockOf(6)) +
                              " boards written, 57.6 kB, ",
                          0),
            0U)
      << run.err;
  EXPECT_TRUE(ReadFile(dir.file("MyFile")) == whole);
}

// Stopped by SIGINT while the writer appends, then resumed: the whole run's bytes, and the
// stopped run said how many boards MyFile held.
TEST(ResumeEndToEnd, AfterSIGINT) {
  const std::string replies = "2 6 2 6";
  const std::string whole = WholeRun(replies);
  ScratchDir dir;
  ASSERT_EQ(StopOnceWritten(dir.path(), replies, SIGINT), 128 + SIGINT)
      << "the run ended before it was stopped";
  const std::string stopped = ReadFile(dir.file("MyFile"));
  ASSERT_LT(stopped.size(), whole.size());
  EXPECT_EQ(ReadFile(dir.file(".stderr")),
            "placements: stopped by SIGINT; MyFile holds " +
                std::to_string(stopped.size() / BlockOf(6)) +
                " boards; placements --resume with the same replies continues it\n");
  const RunResult resumed = RunPlacements(dir.path(), replies, {"--resume"});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_TRUE(ReadFile(dir.file("MyFile")) == whole);
}

// Stopped by a file-size limit, then resumed without it: the whole run's bytes.
TEST(ResumeEndToEnd, AfterAFileSizeLimit) {
  const std::string replies = "2 6 2 6";
  const std::string whole = WholeRun(replies);
  ScratchDir dir;
  const long limit = 100'000;
  ASSERT_EQ(WaitFor(StartPlacements(dir.path(), replies, limit)), 1);
  const std::size_t held = static_cast<std::size_t>(limit) / BlockOf(6);
  EXPECT_EQ(ReadFile(dir.file(".stderr")),
            "placements: cannot write MyFile: File too large; MyFile holds " +
                std::to_string(held) +
                " boards; placements --resume with the same replies continues it\n");
  const RunResult resumed = RunPlacements(dir.path(), replies, {"--resume"});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_TRUE(ReadFile(dir.file("MyFile")) == whole);
}

} // namespace
