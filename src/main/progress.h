// How far a long run has got, shown on standard error while the search goes on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "format/figures.h"

// The boards a whole run amounts to, as far as it is known; a long double, since totals pass
// 64 bits (and a double's range) and the line shows three digits of them at most.
struct ProgressTotal {
  enum class Form {
    Exact,     // the run writes exactly this many
    Estimated, // about this many
    AtLeast,   // no fewer: too weak to say how far, so the line stays as without a total
  };
  Form form = Form::AtLeast;
  long double boards = 0;
};

// One status line: the boards so far, their bytes, the seconds, the pace; an exact total adds
// the share and the time left, an estimated one the total and the time left. The first already
// of the boards were there before the run began: they count towards the share, not the pace.
std::string StatusLine(const char* verb, std::uint64_t boards, std::size_t blockSize,
                       double seconds, const std::optional<ProgressTotal>& total,
                       std::uint64_t already = 0);

// How far the search for a run's first board has got: its steps, and where it is had, an
// estimate of the branch in hand (the node the walk has been in for half its steps or more).
struct FirstBoardSearch {
  std::uint64_t steps = 0;
  int rows = 0;                 // the rows the branch's prefix fixes; 0: no estimate
  long double branch = 0;       // Knuth's estimate of the branch's steps
  std::uint64_t branchDone = 0; // the steps the walk has taken in it so far
};

// The status while a search has found none of its boards yet: that it is looking for the first
// one (after the already boards there before), its steps so far, the seconds and its pace, and
// the branch in hand where it is estimated: its steps and their time at that pace.
std::string FirstBoardLine(std::uint64_t already, const FirstBoardSearch& search, double seconds);

// A thread that shows the boards so far, their bytes, the seconds and the boards a second:
// on a terminal one line rewritten in place a few times a second, elsewhere one line every
// few seconds; nothing in the first second. Nothing else may write to err meanwhile.
class Progress {
public:
  // verb says what happens to the boards ("written", "counted"); boards is asked from the
  // progress thread and must be safe to call from there. freshLine: the cursor may stand
  // after a prompt on the terminal, so the first output starts with a line end. already: the
  // boards there before the run began, which boards includes (see StatusLine).
  // firstBoard, when given, tells how far the search has got: while the run has no board of
  // its own yet, the status says that the search is still looking for its first one, and how
  // far.
  Progress(std::ostream& err, bool terminal, const char* verb, std::size_t blockSize,
           std::function<std::uint64_t()> boards, bool freshLine = false, std::uint64_t already = 0,
           std::function<FirstBoardSearch()> firstBoard = {});
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Takes the run's total from any thread, at any time; the next line uses it.
  void SetTotal(const ProgressTotal& total);

  // Ends the status line and writes the last line with the totals and a line end; done adds
  // that the run is complete. Any one thread, once.
  void Finish(bool done = true);

private:
  using Clock = std::chrono::steady_clock;
  void Run();
  std::string Line(double seconds, bool last, bool done = false) const;
  void Stop();
  void Begin();

  std::ostream& err_;
  const bool terminal_;
  const char* const verb_;
  const std::size_t blockSize_;
  const std::function<std::uint64_t()> boards_;
  const std::function<FirstBoardSearch()> firstBoard_;
  const std::uint64_t already_;
  bool freshLine_; // a line end is still owed before the first output
  const Clock::time_point start_ = Clock::now();
  mutable std::mutex totalMutex_;
  std::optional<ProgressTotal> total_;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::size_t shown_ = 0; // length of the line now on a terminal, 0 for none
  std::thread thread_;
};
