// The lines that README, the manual page and --help show as the program's output are the lines
// the program prints for the replies given beside them.
#include <string>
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
       readme,
       0,
       10000,
       138,
       {}},
      {"3 6 1", {"--check"}, "MyFile holds the whole run: 720 boards", readme, 0, 0, 80, {}},
      {"3 6 1",
       {"--check", "--part", "2/3"},
       "MyFile stops short of the whole of part 2 of 3 after 100 boards; placements --resume "
       "--part 2/3 with the same replies continues it",
       readme,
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

} // namespace
