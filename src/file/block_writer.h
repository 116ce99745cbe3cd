// The solution file's writer thread: whole blocks of one size, appended in the order given.
#pragma once

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "board/board.h"

// Appends each block to the file with its own open, write and close, on a thread of its own,
// so that the search goes on meanwhile. Blocks wait in a bounded ring of whole blocks.
// From its making to Finish, SIGINT, SIGTERM and SIGHUP are blocked in the thread that made it (and
// so in every thread made meanwhile): the writer takes them between two blocks and then ends the
// process by that signal, so that the file holds whole blocks only. Make it, and finish it, in
// the same thread.
// The padding is deliberate: each side's counter has a cache line of its own.
class BlockWriter { // NOLINT(clang-analyzer-optin.performance.Padding)
public:
  // Default room for waiting blocks: 2 MB, at least one block.
  static constexpr std::size_t DefaultRoom = std::size_t{2} << 20;

  // beforeSignal, when given, runs on the writer's thread just before a signal ends the process,
  // with the blocks appended so far and the signal.
  BlockWriter(const char* filename, std::size_t blockSize, std::size_t room = DefaultRoom,
              std::function<void(std::uint64_t written, int signal)> beforeSignal = {});
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Room for the next block, blockSize bytes, waiting while the ring is full; nullptr once a
  // write has failed, when nothing more will be written.
  char* Next();
  // Hands the block that Next gave over to the writer.
  void Put();
  // Formats board (cells 0 or 1, of the side the blocks have) into the next room and hands it
  // over; false once a write has failed.
  bool PutBoard(const Board& board);
  // Waits until every block handed over is written, ends the thread and returns 0 or the
  // errno of the first failed write (the blocks after it are dropped).
  int Finish();
  // Blocks appended so far; any thread may ask.
  std::uint64_t Written() const { return taken_.load(std::memory_order_relaxed); }

private:
  // Unmaps the ring.
  struct Unmap {
    std::size_t bytes;
    void operator()(char* ring) const;
  };
  void Run();
  // The ring: bytes of fresh memory on a boundary of 2 MB, marked for huge pages.
  static std::unique_ptr<char[], Unmap> MapRing(std::size_t bytes);
  // While idle: maps the next piece of the ring; false once it is all mapped.
  bool PrepareRingPiece();
  // Blocks that make it worth waking the other thread: a quarter of the ring.
  std::uint64_t Batch() const { return (slots_ + 3) / 4; }
  // The writer's share of Run: appends the blocks up to put, false after a failure.
  bool AppendUpTo(std::uint64_t put);
  void TakeSignal(int signal);

  // Each side writes its own counter, on a cache line of its own, and reads the other's only
  // when it runs out of blocks or room: a block costs no lock and no shared line. The mutex
  // and the conditions serve only to sleep and wake.
  static constexpr std::size_t Line = 64;
  const char* const filename_;
  const std::size_t blockSize_;
  const std::size_t slots_;
  const std::function<void(std::uint64_t, int)> beforeSignal_;
  std::unique_ptr<char[], Unmap> ring_; // see MapRing
  std::atomic<int> error_{0};
  std::atomic<bool> searchWaits_{false};
  std::atomic<bool> writerWaits_{false};
  std::atomic<bool> finishing_{false};
  std::mutex mutex_;
  std::condition_variable roomFreed_;
  std::condition_variable blockPut_;
  sigset_t maskBefore_{}; // the making thread's signal mask, given back by Finish
  std::thread thread_;
  alignas(Line) std::atomic<std::uint64_t> put_{0};   // blocks handed over, by the search
  std::uint64_t takenSeen_ = 0;                       // the search's last look at taken_
  alignas(Line) std::atomic<std::uint64_t> taken_{0}; // blocks appended, by the writer
  std::size_t prepared_ = 0;                          // the ring's bytes mapped, by the writer
};
