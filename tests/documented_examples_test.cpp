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
  std::size_t held = 0; // the run's first boards in MyFile before it, of blocks of block bytes
  std::size_t block = 0;
};

TEST(DocumentedExamples, AreWhatTheProgramPrints) {
  ScratchDir dir;
  const RunResult help = RunPlacements(dir.path(), "", {"--help"});
  const std::vector<Example> examples = {
      {"2 16 1", {"--count"}, "254977173389319 boards, 135137901896339070 bytes", {"README.md"}},
      {"1 24 1",
       {"--count"},
       "about 2.28e14 boards, about 2.68e17 bytes (95% between 2.23e14 and 2.33e14 boards)",
       {"README.md", "--help"}},
      {"1 8 1", {"--count"}, "92 boards, 12696 bytes", {"man/placements.1"}},
      {"3 8 1",
       {"--count", "--resume"},
       "30320 boards, 4184160 bytes, after the 10000 boards MyFile holds",
       {"README.md"},
       10000,
       138},
  };
  for (const Example& example : examples) {
    if (example.held > 0) {
      ASSERT_EQ(RunPlacements(dir.path(), example.replies).status, 0);
      WriteFile(dir.file("MyFile"),
                ReadFile(dir.file("MyFile")).substr(0, example.held * example.block));
    }
    const RunResult run = RunPlacements(dir.path(), example.replies, example.arguments);
    ASSERT_EQ(run.status, 0) << example.replies;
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
