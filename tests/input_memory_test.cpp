// Replies of any length through a pipe: the program judges a reply as it reads it, so its
// memory stays flat however long a reply or a line is.
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dialogue_texts.h"
#include "test_support.h"

namespace {

using namespace texts;

// A long run of one character, put between two short parts of the input.
struct LongReply {
  std::string name;
  std::string before;
  char fill;
  std::string after;
  std::string out;
  int status;
};

void PrintTo(const LongReply& c, std::ostream* os) { *os << c.name; }

struct Finished {
  int status;
  long peakKilobytes;
};

// Writes before, bytes copies of fill and after into the program's standard input from a
// thread of its own, then closes it; waits for the program and measures its peak memory.
Finished RunOnPipe(const std::string& dir, const std::string& before, char fill, std::size_t bytes,
                   const std::string& after) {
  int input = -1;
  const int pid = StartPlacementsOnPipe(dir, input);
  EXPECT_GT(pid, 0);
  EXPECT_GE(input, 0);
  std::thread writer([input, &before, fill, bytes, &after] {
    auto put = [input](const char* data, std::size_t size) {
      while (size > 0) {
        const ssize_t written = ::write(input, data, size);
        if (written <= 0) {
          return false; // the program has gone; the wait below tells why
        }
        data += written;
        size -= static_cast<std::size_t>(written);
      }
      return true;
    };
    const std::string chunk(1 << 20, fill);
    bool open = put(before.data(), before.size());
    for (std::size_t left = bytes; open && left > 0;) {
      const std::size_t size = std::min(left, chunk.size());
      open = put(chunk.data(), size);
      left -= size;
    }
    if (open) {
      put(after.data(), after.size());
    }
    ::close(input);
  });
  int raw = 0;
  rusage usage{};
  const bool waited = ::wait4(pid, &raw, 0, &usage) == pid;
  writer.join();
  EXPECT_TRUE(waited);
  return {WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw), usage.ru_maxrss};
}

class LongReplies : public testing::TestWithParam<LongReply> {
protected:
  void SetUp() override { oldPipeAction_ = std::signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { std::signal(SIGPIPE, oldPipeAction_); }

private:
  void (*oldPipeAction_)(int) = SIG_DFL;
};

// 64 MiB in one reply: a reader that keeps the reply whole needs at least that much.
constexpr std::size_t Long = std::size_t{64} << 20;
// What a long reply may cost beyond a short one: the input buffer and little more.
constexpr long AllowedKilobytes = 8 * 1024;

TEST_P(LongReplies, AreJudgedInLittleMemory) {
  const LongReply& c = GetParam();
  // The same program on a short input, for its memory without any long reply (a sanitized
  // build needs several megabytes more than a plain one).
  ScratchDir shortDir;
  const Finished shortRun = RunOnPipe(shortDir.path(), "", ' ', 0, "");
  ASSERT_EQ(shortRun.status, 1);

  ScratchDir dir;
  const Finished run = RunOnPipe(dir.path(), c.before, c.fill, Long, c.after);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(ReadFile(dir.file(".stdout")), c.out);
  EXPECT_EQ(ReadFile(dir.file(".stderr")), c.status == 1 ? InputEnded : "");
  if (c.status == 0) {
    EXPECT_EQ(ReadFile(dir.file("MyFile")), "0 1 \n1 0 \n\n\n1 0 \n0 1 \n\n\n");
  }
  RecordProperty("peak_kB", std::to_string(run.peakKilobytes));
  RecordProperty("short_input_peak_kB", std::to_string(shortRun.peakKilobytes));
  EXPECT_LT(run.peakKilobytes, shortRun.peakKilobytes + AllowedKilobytes)
      << "peak memory " << run.peakKilobytes << " kB against " << shortRun.peakKilobytes
      << " kB on a short input";
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LongReplies,
    testing::Values(
        // Leading zeros of any number keep a reply whole: this one is 3, the rook.
        LongReply{"LeadingZerosOfARook", "", '0', "3 2 1\n", Full, 0},
        LongReply{"DigitsFarOutOfRange", "3 ", '9', " 2 1\n", Figure + Size + NotWhole + Choice, 0},
        LongReply{"SignThenLetters", "3 2 -", 'x', "\n1\n", Full + NotWhole, 0},
        // An endless line: the input ends inside the reply.
        LongReply{"LineWithoutWhiteSpace", "", '5', "", Figure + NotWhole, 1}),
    [](const testing::TestParamInfo<LongReply>& info) { return info.param.name; });

} // namespace
