/*
 * Runs the work on its own thread, which sets done_ under the mutex once the work returns and
 * wakes WaitFor.
 */
#include "main/beside.h"

#include <utility>

Beside::Beside(std::function<void(const std::atomic<bool>& stop)> work)
    : thread_([this, work = std::move(work)] {
        work(stop_);
        const std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        ended_.notify_all();
      }) {}

Beside::~Beside() { Join(true); }

bool Beside::WaitFor(std::chrono::milliseconds span) {
  std::unique_lock<std::mutex> lock(mutex_);
  return ended_.wait_for(lock, span, [this] { return done_; });
}

void Beside::Join(bool stop) {
  if (stop) {
    stop_ = true;
  }
  // A second Join, such as the destructor's after an explicit one, finds nothing to join.
  if (thread_.joinable()) {
    thread_.join();
  }
}
