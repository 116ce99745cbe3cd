// Replies of any length through a pipe: the program judges a reply as it reads it, so its
// memory stays flat however long a reply or a line is.
#include <algorithm>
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

// The input: a long run of one character between two short parts.
struct Input {
  std::string before;
  char fill;
  std::size_t bytes;
  std::string after;
};

struct LongReply {
  std::string name;
  Input input;
  std::string out;
  int status;
};

void PrintTo(const LongReply& c, std::ostream* os) { *os << c.name; }

struct Finished {
  int status;
  long peakKilobytes;
};

// Writes the input into the program's standard input from a thread of its own, then closes
// it; waits for the program and measures its peak memory.
Finished RunOnPipe(const std::string& dir, const Input& input) {
  int pipe = -1;
  const int pid = StartPlacementsOnPipe(dir, pipe);
  EXPECT_GT(pid, 0);
  EXPECT_GE(pipe, 0);
  std::thread writer([pipe, &input] {
    auto put = [pipe](const char* data, std::size_t size) {
      while (size > 0) {
        const ssize_t written = ::write(pipe, data, size);
        if (written <= 0) {
          return false; // the program has gone; the wait below tells why
        }
        data += written;
        size -= static_cast<std::size_t>(written);
      }
      return true;
    };
    const std::string chunk(std::size_t{1} << 20, input.fill);
    bool open = put(input.before.data(), input.before.size());
    for (std::size_t left = input.bytes; open && left > 0;) {
      const std::size_t size = std::min(left, chunk.size());
      open = put(chunk.data(), size);
      left -= size;
    }
    if (open) {
      put(input.after.data(), input.after.size());
    }
    ::close(pipe);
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
constexpr long AllowedKilobytes = 8L * 1024;

TEST_P(LongReplies, AreJudgedInLittleMemory) {
  const LongReply& c = GetParam();
  // The same replies without the long run of characters, for the memory of the same search
  // and threads without any long reply (a sanitized build needs several megabytes more than a
  // plain one, and each thread's stack may take a huge page).
  ScratchDir shortDir;
  const Finished shortRun = RunOnPipe(shortDir.path(), {c.input.before, ' ', 0, c.input.after});
  ASSERT_EQ(shortRun.status, c.status);

  ScratchDir dir;
  const Finished run = RunOnPipe(dir.path(), c.input);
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
        LongReply{"LeadingZerosOfARook", {"", '0', Long, "3 2 1\n"}, Full, 0},
        LongReply{"DigitsFarOutOfRange",
                  {"3 ", '9', Long, " 2 1\n"},
                  Figure + Size + NotWhole + Choice,
                  0},
        LongReply{"SignThenLetters", {"3 2 -", 'x', Long, "\n1\n"}, Full + NotWhole, 0},
        // An endless line: the input ends inside the reply.
        LongReply{"LineWithoutWhiteSpace", {"", '5', Long, ""}, Figure + NotWhole, 1}),
    [](const testing::TestParamInfo<LongReply>& info) { return info.param.name; });

} // namespace
