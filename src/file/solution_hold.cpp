#include "file/solution_hold.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) {
    return "a FIFO";
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return "a device";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  return "a special file";
}

std::string NotRegular(const char* filename, mode_t mode) {
  return std::string(filename) + " is " + KindOf(mode) +
         ", not a regular file; nothing was read or written";
}

} // namespace

SolutionHold::~SolutionHold() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
  if (directory_ >= 0) {
    ::close(directory_);
  }
}

SolutionHold& SolutionHold::operator=(SolutionHold&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    if (directory_ >= 0) {
      ::close(directory_);
    }
    fd_ = other.fd_;
    directory_ = other.directory_;
    other.fd_ = -1;
    other.directory_ = -1;
  }
  return *this;
}

int SolutionHold::Empty() const { return ::ftruncate(fd_, 0) == 0 ? 0 : errno; }

std::optional<SolutionHold> HoldSolutionFile(const char* filename, HoldRefusal& refusal) {
  refusal = {};
  // O_NONBLOCK: opening a FIFO would otherwise wait for its other end.
  const int fd = ::open(filename, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    // A FIFO without a reader answers ENXIO: say what it is instead.
    struct stat status {};
    if (::stat(filename, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
      refusal.message = NotRegular(filename, status.st_mode);
    } else {
      refusal.error = error;
    }
    return std::nullopt;
  }
  SolutionHold hold(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    refusal.error = errno;
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    refusal.message = NotRegular(filename, status.st_mode);
    return std::nullopt;
  }
  // The lock is taken on the working directory, which holds MyFile: a lock on MyFile's own
  // inode would make every append's close look through the inode's locks, some 5% of a run of
  // small blocks. Where a directory cannot be locked (NFS takes flock as a write lock, which a
  // directory opened for reading cannot hold), the file itself is locked.
  const int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0 && ::flock(directory, LOCK_EX | LOCK_NB) == 0) {
    hold.directory_ = directory;
    return hold;
  }
  const int directoryError = directory >= 0 ? errno : 0;
  if (directory >= 0) {
    ::close(directory);
  }
  const bool heldElsewhere = directoryError == EWOULDBLOCK;
  if (heldElsewhere || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (!heldElsewhere && errno != EWOULDBLOCK) {
      refusal.error = errno;
      return std::nullopt;
    }
    const long holder = LockHolder(heldElsewhere ? "." : filename);
    refusal.message = std::string(filename) + " is being written by another run" +
                      (holder > 0 ? " (process " + std::to_string(holder) + ")" : "") +
                      "; wait for it to end, or run in another directory";
    return std::nullopt;
  }
  return hold;
}

long LockHolder(const char* filename) {
  struct stat status {};
  if (::stat(filename, &status) != 0) {
    return 0;
  }
  // Lines such as "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF": the device's major and
  // minor in hex, then the inode.
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number;
    std::string type;
    std::string advisory;
    std::string access;
    long pid = 0;
    std::string where;
    if (!(fields >> number >> type) || type != "FLOCK") {
      continue;
    }
    if (!(fields >> advisory >> access >> pid >> where)) {
      continue;
    }
    unsigned major = 0;
    unsigned minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) == 3 &&
        major == ::major(status.st_dev) && minor == ::minor(status.st_dev) &&
        inode == static_cast<unsigned long long>(status.st_ino) && access == "WRITE") {
      return pid;
    }
  }
  return 0;
}
