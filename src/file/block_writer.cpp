#include "file/block_writer.h"

#include "board/board.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

// How long the writer waits for a block before it looks for a signal again, and how often it
// looks while it is busy appending.
constexpr auto SignalLook = std::chrono::milliseconds(50);
constexpr auto SignalLookBusy = std::chrono::milliseconds(10);

// The signals the writer takes between two blocks.
sigset_t Stops() {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGHUP);
  return stops;
}

// SIGINT, SIGTERM or SIGHUP when one is pending, else 0; never waits.
int PendingStop() {
  const sigset_t stops = Stops();
  sigset_t pending;
  if (::sigpending(&pending) != 0 ||
      (sigismember(&pending, SIGINT) == 0 && sigismember(&pending, SIGTERM) == 0 &&
       sigismember(&pending, SIGHUP) == 0)) {
    return 0;
  }
  const timespec now{0, 0};
  const int signal = ::sigtimedwait(&stops, nullptr, &now);
  return signal > 0 ? signal : 0;
}

} // namespace

BlockWriter::BlockWriter(const char* filename, std::size_t blockSize, std::size_t room,
                         std::function<void(std::uint64_t, int)> beforeSignal)
    : filename_(filename), blockSize_(blockSize),
      slots_(std::max<std::size_t>(1, room / blockSize)), beforeSignal_(std::move(beforeSignal)),
      ring_(MapRing(slots_ * blockSize_)) {
  // Blocked here, the two signals stay blocked in every thread made from now on, the writer's
  // included, so that only the writer takes them, between two blocks.
  const sigset_t stops = Stops();
  ::pthread_sigmask(SIG_BLOCK, &stops, &maskBefore_);
  // Started last, once every member it reads is made.
  thread_ = std::thread([this] { Run(); });
}

BlockWriter::~BlockWriter() { Finish(); }

// A page of memory never touched costs a fault at its first block, and on some machines (a
// virtual one) a dear one: about 15 us, so that the 512 small pages of a 2 MB ring cost a short
// run more than its appends. The ring is mapped whole, on a 2 MB boundary and marked for huge
// pages, so that where the kernel allows them its first block costs one fault for all of it.
std::unique_ptr<char[], BlockWriter::Unmap> BlockWriter::MapRing(std::size_t bytes) {
  constexpr std::size_t Huge = std::size_t{2} << 20;
  const std::size_t size = (bytes + Huge - 1) / Huge * Huge;
  void* const mapped =
      ::mmap(nullptr, size + Huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    throw std::bad_alloc();
  }
  // Keeps the part that starts on a boundary and gives the rest back.
  char* const start = static_cast<char*>(mapped);
  const std::size_t head = (Huge - reinterpret_cast<std::uintptr_t>(start) % Huge) % Huge;
  if (head > 0) {
    ::munmap(start, head);
  }
  ::munmap(start + head + size, Huge - head);
  char* const ring = start + head;
#ifdef MADV_HUGEPAGE
  ::madvise(ring, size, MADV_HUGEPAGE); // only a hint
#endif
  return std::unique_ptr<char[], Unmap>(ring, Unmap{size});
}

void BlockWriter::Unmap::operator()(char* ring) const { ::munmap(ring, bytes); }

char* BlockWriter::Next() {
  const std::uint64_t put = put_.load(std::memory_order_relaxed);
  if (put - takenSeen_ == slots_) {
    takenSeen_ = taken_.load(std::memory_order_acquire);
    if (put - takenSeen_ == slots_ && error_.load(std::memory_order_acquire) == 0) {
      // Full: wait for room for a batch, so that the two threads do not wake each other for
      // every block.
      std::unique_lock<std::mutex> lock(mutex_);
      searchWaits_.store(true);
      roomFreed_.wait(lock, [this, put] {
        takenSeen_ = taken_.load();
        return slots_ - (put - takenSeen_) >= Batch() || error_.load() != 0;
      });
      searchWaits_.store(false);
    }
  }
  if (error_.load(std::memory_order_acquire) != 0) {
    return nullptr;
  }
  return ring_.get() + put % slots_ * blockSize_;
}

void BlockWriter::Put() {
  const std::uint64_t put = put_.load(std::memory_order_relaxed) + 1;
  put_.store(put);
  // A waiting writer is woken for a batch, not for each block: one wake-up costs about as
  // much as an append. It looks again by itself within SignalLook anyway. While it waits its
  // counter stands still, so reading it costs no shared line.
  if (writerWaits_.load() && put - taken_.load(std::memory_order_relaxed) >= Batch()) {
    const std::lock_guard<std::mutex> lock(mutex_);
    blockPut_.notify_one();
  }
}

bool BlockWriter::PutBoard(const Board& board) {
  char* block = Next();
  if (block == nullptr || !FormatBoard(board, block)) {
    return false;
  }
  Put();
  return true;
}

int BlockWriter::Finish() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    finishing_.store(true);
    blockPut_.notify_one();
  }
  if (thread_.joinable()) {
    thread_.join();
    ::pthread_sigmask(SIG_SETMASK, &maskBefore_, nullptr);
  }
  return error_.load();
}

bool BlockWriter::AppendUpTo(std::uint64_t put) {
  using Clock = std::chrono::steady_clock;
  auto lastLook = Clock::now();
  for (std::uint64_t taken = taken_.load(std::memory_order_relaxed); taken != put;) {
    const auto now = Clock::now();
    if (now - lastLook >= SignalLookBusy) {
      lastLook = now;
      if (const int signal = PendingStop()) {
        TakeSignal(signal);
      }
    }
    const char* block = ring_.get() + taken % slots_ * blockSize_;
    if (taken + 1 != put) {
      // The search wrote the next block on the other core: fetch it while this one's system
      // calls run, so that the next write does not wait for it line by line.
      const char* next = ring_.get() + (taken + 1) % slots_ * blockSize_;
      for (std::size_t at = 0; at < blockSize_; at += Line) {
        __builtin_prefetch(next + at);
      }
    }
    if (const int error = AppendBlock(filename_, {block, blockSize_})) {
      const std::lock_guard<std::mutex> lock(mutex_);
      error_.store(error);
      roomFreed_.notify_one();
      return false;
    }
    taken_.store(++taken, std::memory_order_release);
    if (searchWaits_.load() && slots_ - (put_.load() - taken) >= Batch()) {
      const std::lock_guard<std::mutex> lock(mutex_);
      roomFreed_.notify_one();
    }
  }
  return true;
}

void BlockWriter::Run() {
  for (;;) {
    if (const int signal = PendingStop()) {
      TakeSignal(signal);
    }
    const std::uint64_t put = put_.load(std::memory_order_acquire);
    if (put != taken_.load(std::memory_order_relaxed)) {
      if (!AppendUpTo(put)) {
        return;
      }
      continue;
    }
    if (finishing_.load()) {
      // Every block handed over before Finish is in put_ by now.
      if (put_.load(std::memory_order_acquire) == put) {
        return;
      }
      continue;
    }
    if (PrepareRingPiece()) {
      continue;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    writerWaits_.store(true);
    blockPut_.wait_for(lock, SignalLook, [this] {
      return put_.load() - taken_.load(std::memory_order_relaxed) >= Batch() || finishing_.load();
    });
    writerWaits_.store(false);
  }
}

// Where the ring gets small pages (see MapRing): while it has no block to append, the writer has
// the kernel map the ring's next pages, a piece at a time, so that the search does not pay for
// them; the contents are left alone, so the search may write blocks there meanwhile. False once
// the whole ring is mapped.
bool BlockWriter::PrepareRingPiece() {
#ifdef MADV_POPULATE_WRITE
  static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t piece = 16 * page;
  // The ring starts on a page boundary (MapRing): its whole pages are those up to the last one
  // its blocks fill.
  const std::size_t end = slots_ * blockSize_ / page * page;
  if (prepared_ >= end) {
    return false;
  }
  // Only a hint: where the kernel cannot, a page is mapped at its first block.
  if (::madvise(ring_.get() + prepared_, std::min(piece, end - prepared_), MADV_POPULATE_WRITE) !=
      0) {
    prepared_ = end;
    return false;
  }
  prepared_ += piece;
  return true;
#else
  return false;
#endif
}

// Between two blocks: the signal's own action, which for these two ends the process.
void BlockWriter::TakeSignal(int signal) {
  struct sigaction action {};
  if (beforeSignal_ && ::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_DFL) {
    beforeSignal_(taken_.load(std::memory_order_relaxed), signal);
  }
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(signal);
  // Still here: the signal is ignored, and the run goes on.
  ::pthread_sigmask(SIG_BLOCK, &one, nullptr);
}
