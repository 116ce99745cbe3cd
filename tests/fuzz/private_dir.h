// The fuzz targets' private directory: the runs write their MyFile there, while libFuzzer's own
// paths (corpus, crash files) stay relative to the directory it was started in.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

inline int home = -1;
inline int privateDir = -1;
inline std::string privatePath;

inline void RemovePrivateDir() {
  std::error_code ignored;
  std::filesystem::remove_all(privatePath, ignored);
}

// A broken invariant stops the process, so that libFuzzer keeps the input as a crash (in the
// directory it was started in).
inline void Require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", what);
    if (home >= 0 && ::fchdir(home) != 0) {
      std::perror("fchdir");
    }
    RemovePrivateDir();
    std::abort();
  }
}

// Makes the directory, named after the target, and removes it at exit. On a tmpfs where there
// is one: emptying a written file on ext4 costs milliseconds.
inline void MakePrivateDir(const char* target) {
  const std::filesystem::path shm = "/dev/shm";
  std::error_code noShm;
  privatePath = ((std::filesystem::is_directory(shm, noShm) && ::access(shm.c_str(), W_OK) == 0
                      ? shm
                      : std::filesystem::temp_directory_path()) /
                 (std::string(target) + ".XXXXXX"))
                    .string();
  Require(::mkdtemp(privatePath.data()) != nullptr, "a private directory");
  home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  privateDir = ::open(privatePath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Require(home >= 0 && privateDir >= 0, "the directories open");
  std::atexit(RemovePrivateDir);
}

inline void EnterPrivateDir() { Require(::fchdir(privateDir) == 0, "into the private directory"); }

inline void LeavePrivateDir() { Require(::fchdir(home) == 0, "back home"); }

} // namespace fuzz
