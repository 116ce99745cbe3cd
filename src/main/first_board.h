// How far a writing run's search for its first board has got, watched from beside the walk:
// its steps, and for the row walk an estimate of the branch it has been in for a while.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "main/beside.h"
#include "main/progress.h"
#include "rules/rules.h"
#include "search/search.h"

// Watches the walk that posts to Watch() and, while found() says no board is found yet,
// estimates the branch in hand on a thread of its own.
class FirstBoardWatch {
public:
  FirstBoardWatch(const Case& puzzle, std::function<bool()> found);
  ~FirstBoardWatch();
  FirstBoardWatch(const FirstBoardWatch&) = delete;
  FirstBoardWatch& operator=(const FirstBoardWatch&) = delete;

  // Any thread.
  FirstBoardSearch Now();

  // Where the walk posts its steps and path: its limits' watch.
  SearchWatch& Watch() { return watch_; }

private:
  void Estimate(const std::atomic<bool>& stop);

  const Case puzzle_;
  const std::function<bool()> found_;
  SearchWatch watch_;
  std::mutex mutex_; // guards latest_, enteredAt_ and ending_
  std::condition_variable wake_;
  bool ending_ = false;
  FirstBoardSearch latest_;
  std::uint64_t enteredAt_ = 0;     // the step the walk entered the branch in hand at
  std::optional<Beside> estimator_; // last: it reads the members above
};
