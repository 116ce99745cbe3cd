// The command line of the built program: --help, --version and the arguments it refuses,
// none of which may run the dialogue or touch MyFile.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// "placements X.Y.Z" and a line end, X, Y and Z being numbers.
// "placements 1.0.0 (cuts 0123456789ab)": the version, then the build's cuts as twelve hex
// digits.
bool IsVersionLine(const std::string& out) {
  const std::string name = "placements ";
  const std::string cuts = " (cuts ";
  const std::size_t at = out.find(cuts);
  if (out.size() <= name.size() + 1 || out.compare(0, name.size(), name) != 0 ||
      at == std::string::npos || out.size() != at + cuts.size() + 12 + 2 ||
      out.compare(out.size() - 2, 2, ")\n") != 0) {
    return false;
  }
  const std::string version = out.substr(name.size(), at - name.size());
  const std::string id = out.substr(at + cuts.size(), 12);
  return std::count(version.begin(), version.end(), '.') == 2 &&
         version.find_first_not_of("0123456789.") == std::string::npos && version.front() != '.' &&
         version.back() != '.' && version.find("..") == std::string::npos &&
         id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// One command line and the answer it must get. The name becomes part of the test's name, so it has
// to be unique in the list and made of letters and digits.
struct Arguments {
  std::string name;
  std::vector<std::string> arguments;
  int status;
  std::string err; // exactly; the usage text and version are checked on their own below
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in place
// of a dump of the struct's bytes.
void PrintTo(const Arguments& c, std::ostream* os) { *os << c.name; }

class CommandLine : public testing::TestWithParam<Arguments> {
protected:
  // Runs with replies that would complete a dialogue, once in a directory without MyFile and
  // once beside an earlier run's file: neither run may create or change it.
  RunResult RunLeavingMyFileAlone() {
    const Arguments& c = GetParam();
    ScratchDir dir;
    RunResult first = RunPlacements(dir.path(), "3 2 1\n", c.arguments);
    // This check has to precede the WriteFile below, which creates the file; "<missing>" is what
    // ReadFile gives for an absent one.
    EXPECT_EQ(ReadFile(dir.file("MyFile")), "<missing>");
    WriteFile(dir.file("MyFile"), "boards of an earlier run\n");
    const RunResult second = RunPlacements(dir.path(), "3 2 1\n", c.arguments);
    EXPECT_EQ(ReadFile(dir.file("MyFile")), "boards of an earlier run\n");
    EXPECT_EQ(second.status, first.status);
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(second.err, first.err);
    // Either result would do, since the second was just compared with it field by field.
    return first;
  }
};

TEST_P(CommandLine, AnswersWithoutTheDialogue) {
  const Arguments& c = GetParam();
  const RunResult run = RunLeavingMyFileAlone();
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.out.find("enter a figure"), std::string::npos) << run.out;
  if (c.arguments == std::vector<std::string>{"--version"}) {
    EXPECT_EQ(run.out.rfind("placements " PLACEMENTS_VERSION " (cuts ", 0), 0U);
    EXPECT_TRUE(IsVersionLine(run.out)) << run.out;
  } else if (c.arguments == std::vector<std::string>{"--help"}) {
    for (const char* part :
         {"Usage: placements [--help | --version]\n", "MyFile", "1 queen, 2 king, 3 rook, 4 horse",
          "  printf '3\\n8\\n1\\n' | placements\n"}) {
      EXPECT_NE(run.out.find(part), std::string::npos) << "no \"" << part << "\" in\n" << run.out;
    }
  } else {
    EXPECT_EQ(run.out, "");
  }
}

// The shown text is the argument as the program prints it, not as it was passed: "a\nb\tc" is
// expected as "a?b?c".
std::string Refused(const std::string& how, const std::string& shown) {
  return "placements: " + how + " argument '" + shown + "'; see placements --help\n";
}

// Only the value is shown, without its option: "--part=1/1000001" gives '1/1000001', and a
// "--part" with nothing after it gives ''.
std::string BadPart(const std::string& shown) {
  return "placements: bad part '" + shown + "'; --part K/N wants 1 <= K <= N <= 1000000\n";
}

// The order of arguments decides the wording: "x" before "--help" is unknown, but after it is
// unexpected, and so is a "--part" that follows "--help".
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    testing::Values(
        Arguments{"Help", {"--help"}, 0, ""}, Arguments{"Version", {"--version"}, 0, ""},
        Arguments{"Word", {"x"}, 2, Refused("unknown", "x")},
        Arguments{"ShortOption", {"-h"}, 2, Refused("unknown", "-h")},
        Arguments{"OptionWithValue", {"--help=all"}, 2, Refused("unknown", "--help=all")},
        Arguments{"Empty", {""}, 2, Refused("unknown", "")},
        // The message stays on one line whatever the argument holds.
        Arguments{"LineEndInside", {"a\nb\tc"}, 2, Refused("unknown", "a?b?c")},
        Arguments{"UnknownBeforeHelp", {"x", "--help"}, 2, Refused("unknown", "x")},
        Arguments{"HelpWithMore", {"--help", "x"}, 2, Refused("unexpected", "x")},
        Arguments{"VersionAndHelp", {"--version", "--help"}, 2, Refused("unexpected", "--help")},
        Arguments{"PartZero", {"--part", "0/3"}, 2, BadPart("0/3")},
        Arguments{"PartPastParts", {"--part", "4/3"}, 2, BadPart("4/3")},
        Arguments{"NoParts", {"--part", "1/0"}, 2, BadPart("1/0")},
        Arguments{"PartWord", {"--part", "x"}, 2, BadPart("x")},
        Arguments{"PartsPastMost", {"--part=1/1000001"}, 2, BadPart("1/1000001")},
        Arguments{"PartsPastAnInt", {"--part", "1/99999999999"}, 2, BadPart("1/99999999999")},
        Arguments{"PartNegative", {"--count", "--part", "-1/3"}, 2, BadPart("-1/3")},
        Arguments{"PartWithoutParts", {"--part", "2/"}, 2, BadPart("2/")},
        Arguments{"PartTrailing", {"--part", "1/3x"}, 2, BadPart("1/3x")},
        Arguments{"PartMissing", {"--progress", "--part"}, 2, BadPart("")},
        Arguments{
            "PartAfterHelp", {"--help", "--part", "1/2"}, 2, Refused("unexpected", "--part")}),
    [](const testing::TestParamInfo<Arguments>& info) { return info.param.name; });

} // namespace
