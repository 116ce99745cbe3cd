#include "main/progress.h"

#include <cstdio>

namespace {

using Seconds = std::chrono::duration<double>;

// Nothing shows before the first second; then a terminal gets four lines a second, anything
// else one line every three seconds.
constexpr Seconds Quiet{1.0};
constexpr Seconds TerminalEvery{0.25};
constexpr Seconds OtherEvery{3.0};

} // namespace

Progress::Progress(std::ostream& err, bool terminal, const char* verb, std::size_t blockSize,
                   std::function<std::uint64_t()> boards)
    : err_(err), terminal_(terminal), verb_(verb), blockSize_(blockSize),
      boards_(std::move(boards)), thread_([this] { Run(); }) {}

Progress::~Progress() { Stop(); }

std::string Progress::Line(double seconds) const {
  const std::uint64_t boards = boards_();
  const double rate = seconds > 0 ? static_cast<double>(boards) / seconds : 0;
  constexpr std::size_t Room = 160; // far more than the longest line
  char line[Room];
  std::snprintf(line, sizeof line, "placements: %llu boards %s, %llu bytes, %.1f s, %.0f boards/s",
                static_cast<unsigned long long>(boards), verb_,
                static_cast<unsigned long long>(boards) * blockSize_, seconds, rate);
  return line;
}

void Progress::Run() {
  const Seconds every = terminal_ ? TerminalEvery : OtherEvery;
  auto next = start_ + std::chrono::duration_cast<Clock::duration>(terminal_ ? Quiet : every);
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_.wait_until(lock, next, [this] { return stopping_; })) {
    const std::string line = Line(Seconds(Clock::now() - start_).count());
    if (terminal_) {
      // Back to the start of the line; spaces wipe what is left of a longer one before.
      const std::size_t wipe = shown_ > line.size() ? shown_ - line.size() : 0;
      err_ << '\r' << line << std::string(wipe, ' ') << std::flush;
      shown_ = line.size();
    } else {
      err_ << line << '\n' << std::flush;
    }
    next += std::chrono::duration_cast<Clock::duration>(every);
  }
}

void Progress::Stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_one();
  if (thread_.joinable()) {
    thread_.join();
  }
}

void Progress::Finish() {
  Stop();
  const std::string line = Line(Seconds(Clock::now() - start_).count()) + ", done";
  if (shown_ > 0) {
    const std::size_t wipe = shown_ > line.size() ? shown_ - line.size() : 0;
    err_ << '\r' << line << std::string(wipe, ' ') << '\n' << std::flush;
    shown_ = 0;
  } else {
    err_ << line << '\n' << std::flush;
  }
}
