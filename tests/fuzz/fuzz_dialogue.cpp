// libFuzzer target: the whole run on arbitrary replies, the search only recorded.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../dialogue_texts.h"
#include "board/board.h"
#include "main/dialogue.h"
#include "main/options.h"
#include "main/program.h"
#include "rules/rules.h"

namespace {

using namespace texts;

// The runs without --count write their MyFile in a private directory; libFuzzer's own paths
// stay relative to the directory it was started in.
int home = -1;
int privateDir = -1;
std::string privatePath;

void RemovePrivateDir() {
  std::error_code ignored;
  std::filesystem::remove_all(privatePath, ignored);
}

// A broken invariant stops the process, so that libFuzzer keeps the input as a crash (in
// the directory it was started in).
void Require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", what);
    if (home >= 0 && ::fchdir(home) != 0) {
      std::perror("fchdir");
    }
    RemovePrivateDir();
    std::abort();
  }
}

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

bool RecordSearch(const PieceRow& row, const std::function<bool()>& /*emit*/,
                  std::uint64_t* /*visited*/) {
  Require(!searchCall.made, "the search runs once");
  searchCall = {true, row.code, M, N};
  return true;
}

// The line --count adds after a completed dialogue; the recording search finds no board.
const std::string CountLine = "\n0 boards, 0 bytes\n";

// Standard output is the first prompt, then nothing but the dialogue's own texts.
bool OnlyDialogueTexts(const std::string& out) {
  if (out.rfind(Figure, 0) != 0) {
    return false;
  }
  const std::string known[] = {Size, Odd, Choice, Amount, TooMany, NotWhole, TooBig, NoFigure};
  for (std::size_t at = Figure.size(); at < out.size();) {
    std::size_t matched = 0;
    for (const std::string& text : known) {
      if (out.compare(at, text.size(), text) == 0) {
        matched = text.size();
        break;
      }
    }
    if (matched == 0) {
      return false;
    }
    at += matched;
  }
  return true;
}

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

// A whole number: one optional sign, then decimal digits only, within the 32-bit range.
bool Whole(const std::string& word, std::int32_t& value) {
  const std::size_t start = word[0] == '+' || word[0] == '-' ? 1 : 0;
  if (start == word.size() || word.find_first_not_of("0123456789", start) != std::string::npos) {
    return false;
  }
  const std::size_t first = std::min(word.find_first_not_of('0', start), word.size() - 1);
  if (word.size() - first > 10) {
    return false;
  }
  const std::int64_t magnitude = std::stoll(word.substr(first));
  const std::int64_t signedValue = word[0] == '-' ? -magnitude : magnitude;
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) {
    return false;
  }
  value = static_cast<std::int32_t>(signedValue);
  return true;
}

struct Outcome {
  int status = 0;
  std::string out;
  SearchCall call;
};

// What the run must answer to these words, worked out from the dialogue's rules alone.
Outcome Expected(const std::vector<std::string>& words) {
  Outcome o;
  std::size_t at = 0;
  auto next = [&](std::int32_t& value) {
    while (at < words.size()) {
      if (Whole(words[at++], value)) {
        return true;
      }
      o.out += NotWhole;
    }
    o.status = 1;
    return false;
  };
  std::int32_t figure = 0;
  std::int32_t size = 0;
  std::int32_t choice = 0;
  std::int32_t target = 0;
  o.out = Figure;
  if (!next(figure)) {
    return o;
  }
  o.out += Size;
  for (;;) {
    if (!next(size)) {
      return o;
    }
    if (size % 2 != 0) {
      o.out += Odd;
    } else if (size > LargestSize || size < -LargestSize) {
      o.out += TooBig;
    } else {
      break;
    }
  }
  o.out += Choice;
  if (!next(choice)) {
    return o;
  }
  const PieceRow* row = FindPiece(figure);
  if (row == nullptr) {
    o.out += NoFigure;
    return o;
  }
  const std::int64_t max = row->maximum(size);
  if (choice != 2) {
    target = static_cast<std::int32_t>(max);
  } else {
    o.out += Amount;
    do {
      if (!next(target)) {
        return o;
      }
      if (target > max) {
        o.out += TooMany;
      }
    } while (target > max);
  }
  o.call = {true, figure, size, target};
  return o;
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
  run.status = RunProgram(in, out, err, RecordSearch, options);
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
    const PieceRow* row = FindPiece(run.call.code);
    Require(row != nullptr && run.call.target <= row->maximum(run.call.size),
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
  // On a tmpfs where there is one: emptying a written file on ext4 costs milliseconds.
  const std::filesystem::path shm = "/dev/shm";
  std::error_code noShm;
  privatePath = ((std::filesystem::is_directory(shm, noShm) && ::access(shm.c_str(), W_OK) == 0
                      ? shm
                      : std::filesystem::temp_directory_path()) /
                 "fuzz_dialogue.XXXXXX")
                    .string();
  Require(::mkdtemp(privatePath.data()) != nullptr, "a private directory");
  home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  privateDir = ::open(privatePath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Require(home >= 0 && privateDir >= 0, "the directories open");
  std::atexit(RemovePrivateDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const Run counted = RunOnce(input, true);
  const std::string dialogue = CheckRun(counted, true);

  // Without --count the run empties MyFile first; the recording search adds nothing. A run
  // that searches sets up the file's writer, whose ring of a few MB costs milliseconds to
  // clear: that path runs once per board side and process.
  static std::set<std::int32_t> sidesWritten;
  if (!counted.call.made || sidesWritten.insert(counted.call.size).second) {
    Require(::fchdir(privateDir) == 0, "into the private directory");
    PutByte(SolutionFileName);
    const Run written = RunOnce(input, false);
    Require(CheckRun(written, false) == dialogue && written.status == counted.status &&
                written.call == counted.call,
            "the same dialogue with and without --count");
    struct stat file {};
    Require(::stat(SolutionFileName, &file) == 0 && file.st_size == 0, "MyFile emptied");
    Require(::fchdir(home) == 0, "back home");
  }

  const Outcome expected = Expected(Words(input));
  Require(counted.status == expected.status, "the status the words call for");
  Require(dialogue == expected.out, "the texts the words call for");
  Require(counted.call == expected.call, "the search the words call for");
  return 0;
}
