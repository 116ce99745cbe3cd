#include "board/block_writer.h"

#include "board/board.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <pthread.h>

namespace {

// How long the writer waits for a block before it looks for a signal again, and how often it
// looks while it is busy appending.
constexpr auto SignalLook = std::chrono::milliseconds(50);
constexpr auto SignalLookBusy = std::chrono::milliseconds(10);

// SIGINT or SIGTERM when one is pending, else 0; never waits.
int PendingStop() {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigset_t pending;
  if (::sigpending(&pending) != 0 ||
      (sigismember(&pending, SIGINT) == 0 && sigismember(&pending, SIGTERM) == 0)) {
    return 0;
  }
  const timespec now{0, 0};
  const int signal = ::sigtimedwait(&stops, nullptr, &now);
  return signal > 0 ? signal : 0;
}

} // namespace

BlockWriter::BlockWriter(const char* filename, std::size_t blockSize, std::size_t room)
    : filename_(filename), blockSize_(blockSize),
      slots_(std::max<std::size_t>(1, room / blockSize)), ring_(new char[slots_ * blockSize_]),
      thread_([this] { Run(); }) {}

BlockWriter::~BlockWriter() { Finish(); }

char* BlockWriter::Next() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (put_ - taken_ == slots_) {
    // Full: wait for room for a batch, so that the two threads do not wake each other for
    // every block.
    searchWaits_ = true;
    roomFreed_.wait(lock, [this] { return slots_ - (put_ - taken_) >= Batch() || error_ != 0; });
    searchWaits_ = false;
  }
  if (error_ != 0) {
    return nullptr;
  }
  return ring_.get() + (put_ % slots_) * blockSize_;
}

void BlockWriter::Put() {
  const std::lock_guard<std::mutex> lock(mutex_);
  ++put_;
  // A waiting writer is woken for a batch, not for each block: one wake-up costs about as
  // much as an append. It looks again by itself within SignalLook anyway.
  if (writerWaits_ && put_ - taken_ >= Batch()) {
    blockPut_.notify_one();
  }
}

bool BlockWriter::PutBoard() {
  char* block = Next();
  if (block == nullptr || !FormatBlock(block)) {
    return false;
  }
  Put();
  return true;
}

int BlockWriter::Finish() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    finishing_ = true;
    blockPut_.notify_one();
  }
  if (thread_.joinable()) {
    thread_.join();
  }
  return error_;
}

void BlockWriter::Run() {
  using Clock = std::chrono::steady_clock;
  auto lastLook = Clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    const auto now = Clock::now();
    if (now - lastLook >= SignalLookBusy) {
      lastLook = now;
      if (const int signal = PendingStop()) {
        TakeSignal(signal);
      }
    }
    if (put_ == taken_) {
      if (finishing_) {
        return;
      }
      writerWaits_ = true;
      blockPut_.wait_for(lock, SignalLook);
      writerWaits_ = false;
      lastLook = Clock::now() - SignalLook;
      continue;
    }
    const char* block = ring_.get() + taken_ % slots_ * blockSize_;
    lock.unlock();
    const int error = AppendBlock(filename_, {block, blockSize_});
    lock.lock();
    if (error != 0) {
      error_ = error;
      taken_ = put_;
      roomFreed_.notify_one();
      return;
    }
    ++taken_;
    written_.store(written_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (searchWaits_ && slots_ - (put_ - taken_) >= Batch()) {
      roomFreed_.notify_one();
    }
  }
}

// Between two blocks: the signal's own action, which for these two ends the process.
void BlockWriter::TakeSignal(int signal) {
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(signal);
  // Still here: the signal is ignored, and the run goes on.
  ::pthread_sigmask(SIG_BLOCK, &one, nullptr);
}
