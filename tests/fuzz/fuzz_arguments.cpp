// libFuzzer target: the command-line parser on arbitrary argument lists.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "main/options.h"

namespace {

// A broken invariant stops the process, so that libFuzzer keeps the input as a crash.
void Require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

bool Control(char character) {
  return static_cast<unsigned char>(character) < ' ' || character == '\x7f';
}

// One line naming an argument: the fixed start and end, no control character before the end.
bool RefusalLine(const std::string& err, const std::vector<std::string>& arguments) {
  const std::string start = "placements: ";
  const std::string end = "; see placements --help\n";
  if (err.size() < start.size() + end.size() || err.compare(0, start.size(), start) != 0 ||
      err.compare(err.size() - end.size(), end.size(), end) != 0 ||
      std::any_of(err.begin(), err.end() - 1, Control)) {
    return false;
  }
  // The argument is shown between quotes, control characters as '?'.
  return std::any_of(arguments.begin(), arguments.end(), [&err, &end](std::string shown) {
    std::replace_if(shown.begin(), shown.end(), Control, '?');
    const std::string quoted = " argument '" + shown + "'" + end;
    return err.size() >= quoted.size() &&
           err.compare(err.size() - quoted.size(), quoted.size(), quoted) == 0;
  });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Each argument ends at a NUL; a last one without its NUL counts when it is not empty.
  std::vector<std::string> arguments;
  std::string argument;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(argument);
      argument.clear();
    } else {
      argument += static_cast<char>(data[i]);
    }
  }
  if (!argument.empty()) {
    arguments.push_back(argument);
  }
  std::vector<const char*> argv{"placements"};
  for (const std::string& each : arguments) {
    argv.push_back(each.c_str());
  }
  argv.push_back(nullptr);

  // Options left from an earlier run must not carry over.
  RunOptions options{true, true, true};
  std::ostringstream out;
  std::ostringstream err;
  const std::optional<int> status =
      AnswerArguments(static_cast<int>(arguments.size() + 1), argv.data(), out, err, options);

  Require(!status || *status == 0 || *status == 2, "nothing, 0 or 2");
  // A --part or --threads value is judged by its own rules (tested apart): the run goes on, or
  // one line and 2.
  if (std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) {
        return a.rfind("--part", 0) == 0 || a.rfind("--threads", 0) == 0;
      })) {
    Require(status != 0 && out.str().empty(), "a part runs or is refused");
    Require(status ? err.str().find('\n') == err.str().size() - 1 : err.str().empty(),
            "one line on err exactly when refused");
    return 0;
  }
  const auto is = [&arguments](const char* name) {
    return std::find(arguments.begin(), arguments.end(), name) != arguments.end();
  };
  const bool runOnly =
      std::all_of(arguments.begin(), arguments.end(),
                  [](const std::string& a) {
                    return a == "--count" || a == "--progress" || a == "--resume" || a == "--check";
                  }) &&
      !(is("--check") && (is("--count") || is("--progress") || is("--resume")));
  Require(!status == runOnly,
          "the dialogue runs exactly for --count, --progress, --resume and --check (alone)");
  if (!status) {
    Require(options.count == is("--count") && options.progress == is("--progress") &&
                !options.progressOnTerminal,
            "options as the arguments say");
    Require(options.resume == is("--resume") && options.check == is("--check"),
            "resume and check as the arguments say");
  }
  const bool alone =
      arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "--version");
  Require((status == 0) == alone, "0 exactly for --help or --version alone");
  if (status == 0) {
    Require(arguments[0] == "--version"
                ? out.str().rfind("placements " PLACEMENTS_VERSION " (cuts ", 0) == 0
                : out.str().rfind("Usage: placements ", 0) == 0,
            "the version or the usage text");
  } else {
    Require(out.str().empty(), "out empty unless 0");
  }
  Require((status == 2) == RefusalLine(err.str(), arguments), "one refusal line exactly at 2");
  Require(status == 2 || err.str().empty(), "err empty unless 2");
  return 0;
}
