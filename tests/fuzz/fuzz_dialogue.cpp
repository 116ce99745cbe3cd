// libFuzzer target: the whole run on arbitrary replies, the search only recorded.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../dialogue_model.h"
#include "../dialogue_texts.h"
#include "board/chess_board.h"
#include "main/dialogue.h"
#include "main/options.h"
#include "main/program.h"
#include "private_dir.h"
#include "rules/rules.h"

namespace {

using namespace texts;
using model::OnlyDialogueTexts;

using fuzz::Require;

struct SearchCall {
  bool made = false;
  int code = 0;
  std::int32_t size = 0;
  std::int32_t target = 0;
  bool operator==(const SearchCall& other) const {
    return made == other.made && code == other.code && size == other.size && target == other.target;
  }
};

SearchCall searchCall;

bool RecordSearch(const Case& puzzle, const BoardRange& /*range*/, const SearchLimits& /*limits*/,
                  const BoardVisitor& /*visit*/, std::uint64_t* /*visited*/) {
  Require(!searchCall.made, "the search runs once");
  searchCall = {true, puzzle.kind->code, puzzle.side, puzzle.target};
  return true;
}

// The line --count adds after a completed dialogue; the recording search finds no board.
const std::string CountLine = "\n0 boards, 0 bytes\n";

// The words of the input as the stream splits them: at the classic locale's white space.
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

struct Run {
  int status = 0;
  std::string out;
  std::string err;
  SearchCall call;
};

Run RunOnce(const std::string& input, bool count) {
  searchCall = {};
  M = N = 0;
  RunOptions options;
  options.count = count;
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  Run run;
  // Counted by the recording search alone, which finds no board: no exact method, no estimate.
  Counting walkOnly;
  walkOnly.exact = nullptr;
  walkOnly.estimate = nullptr;
  run.status = RunProgram(in, out, err, RecordSearch, options, walkOnly);
  run.out = out.str();
  run.err = err.str();
  run.call = searchCall;
  return run;
}

// What must hold for every run, whatever the input: returns out without the count line.
std::string CheckRun(const Run& run, bool count) {
  Require(run.status == 0 || run.status == 1, "status 0 or 1");
  Require(run.err == (run.status == 1 ? InputEnded : ""), "the input-ended line exactly at 1");
  if (run.call.made) {
    Require(run.status == 0, "a searched run ends with 0");
    Require(run.call.size % 2 == 0, "M even");
    Require(run.call.size >= -LargestSize && run.call.size <= LargestSize, "M within the limit");
    Require(run.call.code >= 1 && run.call.code <= 5, "figure 1 to 5");
    const PieceRow* kind = FindPiece(run.call.code);
    Require(kind != nullptr && run.call.target <= kind->maximum(run.call.size),
            "N at most the maximum");
  }
  std::string dialogue = run.out;
  if (count && run.status == 0) {
    const bool counted =
        dialogue.size() >= CountLine.size() &&
        dialogue.compare(dialogue.size() - CountLine.size(), CountLine.size(), CountLine) == 0;
    Require(counted, "--count ends a completed run with the count line");
    dialogue.resize(dialogue.size() - CountLine.size());
  }
  Require(OnlyDialogueTexts(dialogue), "out holds only the dialogue's texts");
  return dialogue;
}

void PutByte(const char* filename) {
  std::FILE* file = std::fopen(filename, "w");
  Require(file != nullptr && std::fputc('x', file) == 'x' && std::fclose(file) == 0,
          "MyFile can be prepared");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // The runs without --count write their MyFile in the private directory.
  fuzz::MakePrivateDir("fuzz_dialogue");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const Run counted = RunOnce(input, true);
  const std::string dialogue = CheckRun(counted, true);

  // Without --count a completed dialogue empties MyFile and one that ends early leaves it as it
  // was; the recording search adds nothing. A run
  // that searches sets up the file's writer, whose ring of a few MB costs milliseconds to
  // clear: that path runs once per board side and process.
  static std::set<std::int32_t> sidesWritten;
  if (!counted.call.made || sidesWritten.insert(counted.call.size).second) {
    fuzz::EnterPrivateDir();
    PutByte(SolutionFileName);
    const Run written = RunOnce(input, false);
    Require(CheckRun(written, false) == dialogue && written.status == counted.status &&
                written.call == counted.call,
            "the same dialogue with and without --count");
    struct stat file {};
    const bool completed = written.status != 1;
    Require(::stat(SolutionFileName, &file) == 0 && file.st_size == (completed ? 0 : 1),
            completed ? "MyFile emptied" : "MyFile kept");
    fuzz::LeavePrivateDir();
  }

  const model::Outcome expected = model::Expect(Words(input));
  const SearchCall call = expected.searched
                              ? SearchCall{true, expected.figure, expected.size, expected.target}
                              : SearchCall{};
  Require(counted.status == expected.status, "the status the words call for");
  Require(dialogue == expected.out, "the texts the words call for");
  Require(counted.call == call, "the search the words call for");
  return 0;
}
