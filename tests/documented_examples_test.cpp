// The lines that README, the pages under docs/, the manual page and --help show as the program's output are the lines
// the program prints for the replies given beside them.
#include <chrono>
#include <csignal>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// Text with the manual's escaped hyphens plain and every run of white space one space, so that
// a line folded in a document is found whole.
std::string Flattened(std::string text) {
  std::string flat;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == '-') {
      continue;
    }
    const bool space = text[at] == ' ' || text[at] == '\n' || text[at] == '\t';
    if (space && !flat.empty() && flat.back() == ' ') {
      continue;
    }
    flat += space ? ' ' : text[at];
  }
  return flat;
}

struct Example {
  std::string replies;
  std::vector<std::string> arguments;
  std::string line; // the program's last line on standard output
  std::vector<std::string> documents;
  int status;
  // Before it, MyFile holds the first held boards (blocks of block bytes; all of them for
  // held 0 with a block) of the run the replies and writing make.
  std::size_t held;
  std::size_t block;
  std::vector<std::string> writing;
};

TEST(DocumentedExamples, AreWhatTheProgramPrints) {
  ScratchDir dir;
  const RunResult help = RunPlacements(dir.path(), "", {"--help"});
  const std::vector<std::string> readme = {"README.md"};
  const std::vector<Example> examples = {
      {"2 16 1",
       {"--count"},
       "254977173389319 boards, 135137901896339070 bytes",
       readme,
       0,
       0,
       0,
       {}},
      {"1 24 1",
       {"--count"},
       "about 2.28e14 boards, about 2.68e17 bytes (95% between 2.23e14 and 2.33e14 boards)",
       {"README.md", "--help"},
       0,
       0,
       0,
       {}},
      {"1 8 1", {"--count"}, "92 boards, 12696 bytes", {"man/placements.1"}, 0, 0, 0, {}},
      {"3 8 1",
       {"--count", "--resume"},
       "30320 boards, 4184160 bytes, after the 10000 boards MyFile holds",
       {"docs/resume.md"},
       0,
       10000,
       138,
       {}},
      {"3 6 1", {"--check"}, "MyFile holds the whole run: 720 boards", readme, 0, 0, 80, {}},
      {"3 6 1",
       {"--check", "--part", "2/3"},
       "MyFile stops short of the whole of part 2 of 3 after 100 boards; placements --resume "
       "--part 2/3 with the same replies continues it",
       {"docs/parts.md"},
       1,
       100,
       80,
       {"--part", "2/3"}},
  };
  for (const Example& example : examples) {
    SCOPED_TRACE(example.line);
    if (example.block > 0) {
      ASSERT_EQ(RunPlacements(dir.path(), example.replies, example.writing).status, 0);
      if (example.held > 0) {
        WriteFile(dir.file("MyFile"),
                  ReadFile(dir.file("MyFile")).substr(0, example.held * example.block));
      }
    }
    const RunResult run = RunPlacements(dir.path(), example.replies, example.arguments);
    ASSERT_EQ(run.status, example.status) << example.replies;
    const std::string& out = run.out;
    ASSERT_FALSE(out.empty());
    const std::size_t start = out.rfind('\n', out.size() - 2) + 1;
    EXPECT_EQ(out.substr(start, out.size() - 1 - start), example.line) << example.replies;
    for (const std::string& document : example.documents) {
      const std::string text = document == "--help"
                                   ? help.out
                                   : ReadFile(std::string(PLACEMENTS_SOURCE_DIR) + "/" + document);
      EXPECT_NE(Flattened(text).find(example.line), std::string::npos)
          << document << " does not show " << example.line;
    }
  }
}

// A status line with its figures made one shape: numbers as #, byte units as U, spans as T.
std::string Shape(const std::string& line) {
  std::string shape = std::regex_replace(line, std::regex("[0-9][0-9.e]*"), "#");
  shape = std::regex_replace(shape, std::regex("\\b(kB|MB|GB|TB|PB|EB|B)\\b"), "U");
  return std::regex_replace(shape, std::regex("\\b(s|min|h|days|years)\\b"), "T");
}

// The documented lines in a document that start with start, each whole.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::vector<std::string> DocumentedLines(const std::string& document, const std::string& start) {
  std::istringstream text(ReadFile(std::string(PLACEMENTS_SOURCE_DIR) + "/" + document));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    const std::size_t at = line.find(start);
    if (at != std::string::npos) {
      const std::size_t end = line.find("\" \\(rq", at);
      lines.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
  }
  return lines;
}

// The status lines README and the manual show, whose figures follow the machine, have the shape
// of the lines the program prints: a run with a known total (kings on 8 x 8 with 15, 4142000
// boards) and one still looking for its first board (queens on 36 x 36), three seconds in.
TEST(DocumentedExamples, StatusLinesHaveTheProgramsShape) {
  ScratchDir kings;
  ScratchDir queens;
  const int writing = StartPlacements(kings.path(), "2 8 2 15\n", 0, {"--progress"});
  const int looking =
      StartPlacements(queens.path(), "1 36 1\n", 0, {"--progress", "--threads", "1"});
  ASSERT_GT(writing, 0);
  ASSERT_GT(looking, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  ::kill(writing, SIGINT);
  ::kill(looking, SIGINT);
  EXPECT_EQ(WaitFor(writing), 128 + SIGINT);
  EXPECT_EQ(WaitFor(looking), 128 + SIGINT);
  const auto firstLine = [](const std::string& text) { return text.substr(0, text.find('\n')); };
  const std::string written = firstLine(ReadFile(kings.file(".stderr")));
  const std::string first = firstLine(ReadFile(queens.file(".stderr")));
  ASSERT_NE(written.find(" left"), std::string::npos) << written;
  int shown = 0;
  for (const std::string document :
       {"README.md", "docs/sizing.md", "docs/design.md", "man/placements.1"}) {
    for (const std::string& line : DocumentedLines(document, "placements: ")) {
      if (line.find(" boards written, ") != std::string::npos &&
          line.find(" left") != std::string::npos) {
        EXPECT_EQ(Shape(line), Shape(written)) << document;
        ++shown;
      } else if (line.rfind("placements: looking for the first board", 0) == 0) {
        // The manual's line stops before the branch's part.
        EXPECT_EQ(Shape(first).rfind(Shape(line), 0), 0U) << document << ": " << line;
        ++shown;
      }
    }
  }
  EXPECT_GE(shown, 5);
}

} // namespace
