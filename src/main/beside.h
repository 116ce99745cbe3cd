// Work on a thread of its own beside the run, with a stop flag it is asked to honour.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Starts work at once on a thread of its own; the flag work is handed is set when the helper is
// stopped or goes, and the helper waits for work to end before it goes.
class Beside {
public:
  explicit Beside(std::function<void(const std::atomic<bool>& stop)> work);
  ~Beside();
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;

  // Waits up to span for work to end; true when it has.
  bool WaitFor(std::chrono::milliseconds span);

  // Waits for work to end, after setting its stop flag when stop.
  void Join(bool stop);

private:
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};
