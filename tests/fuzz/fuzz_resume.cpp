// libFuzzer target: --resume on arbitrary replies and an arbitrary MyFile. The run must refuse
// the file and leave it as it was, or continue it with the boards after its last block.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../dialogue_model.h"
#include "../search_support.h"
#include "board/chess_board.h"
#include "main/options.h"
#include "main/program.h"
#include "private_dir.h"
#include "rules/rules.h"

namespace {

using fuzz::Require;

std::string Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The words of the replies as the stream splits them: at the classic locale's white space.
std::vector<std::string> Words(const std::string& input) {
  std::vector<std::string> words;
  std::string word;
  for (const char character : input) {
    if (character == ' ' || (character >= '\t' && character <= '\r')) {
      if (!word.empty()) {
        words.push_back(word);
      }
      word.clear();
    } else {
      word += character;
    }
  }
  if (!word.empty()) {
    words.push_back(word);
  }
  return words;
}

// Runs short enough for a fuzzer: sides up to 4 in magnitude.
constexpr std::int32_t LargestFuzzedSide = 4;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::MakePrivateDir("fuzz_resume");
  return 0;
}

// The input: the replies, a NUL byte, then MyFile's bytes; without a NUL, MyFile is absent.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string replies = input.substr(0, split);
  const bool present = split != std::string::npos;
  const std::string before = present ? input.substr(split + 1) : std::string();
  const model::Outcome expected = model::Expect(Words(replies));
  if (expected.searched &&
      (expected.size > LargestFuzzedSide || expected.size < -LargestFuzzedSide)) {
    return 0;
  }

  fuzz::EnterPrivateDir();
  std::remove(SolutionFileName);
  if (present) {
    std::ofstream(SolutionFileName, std::ios::binary) << before;
  }
  RunOptions options;
  options.resume = true;
  std::istringstream in(replies);
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunProgram(in, out, err, Walk, options);
  const std::string after = Read(SolutionFileName);
  Require(status == expected.status || (expected.searched && status == 1),
          "the dialogue's status, or 1 for a refused file");
  if (!expected.searched || status == 1) {
    Require(after == before, "a file not continued is left as it was");
    Require(status == 0 || err.str().find('\n') == err.str().size() - 1, "one line on err");
  } else {
    // Continued: the whole blocks as they were, then the run's boards after the last of them.
    const PieceRow& kind = *FindPiece(expected.figure);
    const std::string whole = SearchedFile(kind);
    const std::size_t block = BlockSize();
    const std::size_t kept = before.size() / block * block;
    std::size_t from = 0;
    if (kept > 0) {
      const std::string last = before.substr(kept - block, block);
      std::size_t at = 0;
      while (at < whole.size() && whole.compare(at, block, last) != 0) {
        at += block;
      }
      Require(at < whole.size(), "the last block continued is a board of the run");
      from = at + block;
    }
    Require(after.compare(0, kept, before, 0, kept) == 0, "the whole blocks kept");
    Require(after.compare(kept, std::string::npos, whole, from, std::string::npos) == 0,
            "the boards after the last block appended");
    Require(err.str() == (before.size() == kept
                              ? ""
                              : "placements: cut the torn last block of MyFile, " +
                                    std::to_string(before.size() - kept) + " bytes\n"),
            "a line for a torn block alone");
  }
  fuzz::LeavePrivateDir();
  return 0;
}
