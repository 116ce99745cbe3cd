// How far a long run has got, shown on standard error while the search goes on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

// A thread that shows the boards so far, their bytes, the seconds and the boards a second:
// on a terminal one line rewritten in place a few times a second, elsewhere one line every
// few seconds; nothing in the first second. Nothing else may write to err meanwhile.
class Progress {
public:
  // verb says what happens to the boards ("written", "counted"); boards is asked from the
  // progress thread and must be safe to call from there.
  Progress(std::ostream& err, bool terminal, const char* verb, std::size_t blockSize,
           std::function<std::uint64_t()> boards);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Ends the status line and writes the last line with the totals and a line end.
  void Finish();

private:
  using Clock = std::chrono::steady_clock;
  void Run();
  std::string Line(double seconds) const;
  void Stop();

  std::ostream& err_;
  const bool terminal_;
  const char* const verb_;
  const std::size_t blockSize_;
  const std::function<std::uint64_t()> boards_;
  const Clock::time_point start_ = Clock::now();
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::size_t shown_ = 0; // length of the line now on a terminal, 0 for none
  std::thread thread_;
};
