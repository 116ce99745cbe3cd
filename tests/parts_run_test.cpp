// Parts of a run as the built program and the deploy/ files run them: GNU parallel end to end,
// the parts' count lines against the whole's, the scripts' syntax (the engines themselves run
// in tests/engines/).
#include <cstdlib>
#include <string>
#include <vector>

#include <gmpxx.h>
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

bool Installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command in dir; returns its exit status.
int Shell(const std::string& dir, const std::string& command) {
  const int status = std::system(("cd '" + dir + "' && " + command).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Run {
  std::string replies;
};

void PrintTo(const Run& run, std::ostream* os) { *os << run.replies; }

class UnderParallel : public testing::TestWithParam<Run> {};

// 5 parts, two at a time, each in its own directory, joined with cat: the whole run's file.
TEST_P(UnderParallel, JoinedPartsAreTheWholeFile) {
  if (!Installed("parallel")) {
    if (std::getenv("CI") != nullptr) {
      FAIL() << "GNU parallel is missing";
    }
    GTEST_SKIP() << "GNU parallel is not installed";
  }
  ScratchDir whole;
  ASSERT_EQ(RunPlacements(whole.path(), GetParam().replies + "\n").status, 0);
  const std::string expected = ReadFile(whole.file("MyFile"));
  ScratchDir parts;
  ASSERT_EQ(Shell(parts.path(), "PLACEMENTS='" PLACEMENTS_EXE "' '" PLACEMENTS_SOURCE_DIR
                                "/deploy/parallel-local' 5 2 '" +
                                    GetParam().replies + "' 2>&1"),
            0);
  EXPECT_EQ(ReadFile(parts.file("MyFile")), expected);
  for (int part = 1; part <= 5; ++part) {
    EXPECT_NE(ReadFile(parts.file("part-" + std::to_string(part) + "/MyFile")), "<missing>");
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, UnderParallel,
                         testing::Values(Run{"1 8 1"}, Run{"2 6 2 6"}, Run{"3 6 1"}, Run{"4 6 2 8"},
                                         Run{"5 6 1"}));

// The number before " boards" on a count line; exact lines only.
mpz_class Boards(const std::string& out) {
  const std::size_t end = out.rfind(" boards, ");
  const std::size_t start = out.rfind('\n', end) + 1;
  return mpz_class(out.substr(start, end - start));
}

// Exact part counts sum to the whole count, also where the whole is counted by a formula and
// the parts by walking their prefixes.
// Kinds whose cut points are counted, and kinds whose cut points are estimated but whose parts
// the count walks to their end (queens, elephants).
TEST(PartCounts, SumToTheWhole) {
  for (const std::string replies : {"3 8 1", "2 8 1", "1 8 2 6", "1 10 1", "5 6 2 7"}) {
    SCOPED_TRACE(replies);
    ScratchDir dir;
    const RunResult whole = RunPlacements(dir.path(), replies + "\n", {"--count"});
    ASSERT_EQ(whole.status, 0);
    mpz_class sum = 0;
    for (int part = 1; part <= 7; ++part) {
      const RunResult run = RunPlacements(dir.path(), replies + "\n",
                                          {"--count", "--part", std::to_string(part) + "/7"});
      ASSERT_EQ(run.status, 0) << run.err;
      ASSERT_EQ(run.out.find("about"), std::string::npos) << run.out;
      sum += Boards(run.out);
    }
    EXPECT_EQ(sum, Boards(whole.out));
    EXPECT_EQ(ReadFile(dir.file("MyFile")), "<missing>");
  }
}

TEST(Deploy, SlurmScriptParses) {
  ScratchDir dir;
  EXPECT_EQ(Shell(dir.path(), "bash -n '" PLACEMENTS_SOURCE_DIR "/deploy/slurm-array.sh'"), 0);
  EXPECT_EQ(Shell(dir.path(), "bash -n '" PLACEMENTS_SOURCE_DIR "/deploy/parallel-ssh'"), 0);
  EXPECT_EQ(Shell(dir.path(), "bash -n '" PLACEMENTS_SOURCE_DIR "/deploy/join'"), 0);
}

} // namespace
