// Runs that end before their search does: stopped by a signal, or out of disk space.
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "board/board.h"
#include "rules/rules.h"
#include "test_support.h"

namespace {

struct Stop {
  std::string replies;
  int code, side, target;
  int signal;
  const char* name;
};

void PrintTo(const Stop& s, std::ostream* os) { *os << s.name; }

class Interrupted : public testing::TestWithParam<Stop> {};

// Far more boards than the moment the run is given: kings on 8 x 8 with 12 pieces (blocks of
// 138 bytes) and rooks on 64 x 64 (8,258 bytes, more than a page). The run is stopped once the
// file has grown past 100 kB, while the writer thread is busy appending.
TEST_P(Interrupted, LeavesOnlyWholeBlocksAndEndsWithTheSignal) {
  const Stop& stop = GetParam();
  ScratchDir dir;
  EXPECT_EQ(StopOnceWritten(dir.path(), stop.replies, stop.signal), 128 + stop.signal)
      << "the run ended before it was stopped";
  const std::string file = ReadFile(dir.file("MyFile"));
  EXPECT_GE(file.size(), 100'000u);
  ExpectWholeValidBlocks(file, {stop.code, stop.side, stop.target});
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         testing::Values(Stop{"2 8 2 12\n", 2, 8, 12, SIGINT, "KingsSIGINT"},
                                         Stop{"2 8 2 12\n", 2, 8, 12, SIGTERM, "KingsSIGTERM"},
                                         Stop{"3 64 1\n", 3, 64, 64, SIGINT, "RooksSIGINT"},
                                         Stop{"3 64 1\n", 3, 64, 64, SIGTERM, "RooksSIGTERM"},
                                         Stop{"2 8 2 12\n", 2, 8, 12, SIGHUP, "KingsSIGHUP"},
                                         Stop{"3 64 1\n", 3, 64, 64, SIGHUP, "RooksSIGHUP"}),
                         [](const testing::TestParamInfo<Stop>& info) { return info.param.name; });

struct FullDisk {
  std::string replies;
  int code, side, target;
};

void PrintTo(const FullDisk& c, std::ostream* os) { *os << '"' << c.replies << '"'; }

class OutOfSpace : public testing::TestWithParam<FullDisk> {};

// The write that does not fit is taken back whole; the blocks before it stay.
TEST_P(OutOfSpace, KeepsTheBlocksWrittenBeforeAndFails) {
  const FullDisk& c = GetParam();
  ScratchDir dir;
  const long limit = 100'000;
  const int status = WaitFor(StartPlacements(dir.path(), c.replies, limit));
  EXPECT_EQ(status, 1);
  const std::string file = ReadFile(dir.file("MyFile"));
  const long block = c.side * (2L * c.side + 1) + 2;
  EXPECT_EQ(ReadFile(dir.file(".stderr")),
            "placements: cannot write MyFile: File too large; MyFile holds " +
                std::to_string(limit / block) +
                " boards; placements --resume with the same replies continues it\n");
  EXPECT_EQ(static_cast<long>(file.size()), limit / block * block);
  ExpectWholeValidBlocks(file, {c.code, c.side, c.target});
}

INSTANTIATE_TEST_SUITE_P(Sizes, OutOfSpace,
                         testing::Values(FullDisk{"2 8 1", 2, 8, 16},
                                         // The largest board accepted: 8,258 bytes a block.
                                         FullDisk{"3 64 1", 3, 64, 64}),
                         [](const testing::TestParamInfo<FullDisk>& info) {
                           return "Side" + std::to_string(info.param.side);
                         });

} // namespace
