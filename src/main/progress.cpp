#include "main/progress.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "format/figures.h"

namespace {

using Seconds = std::chrono::duration<double>;

// Nothing shows before the first second; then a terminal gets four lines a second, anything
// else one line every three seconds.
constexpr Seconds Quiet{1.0};
constexpr Seconds TerminalEvery{0.25};
constexpr Seconds OtherEvery{3.0};

constexpr double Percent = 100;
constexpr double PlainBoards = 1e6; // past this, a total in e-notation
// Shares below a hundredth of a percent show as such.
constexpr double SmallestShare = 0.01;

// An exact share, rounded down so that 100% means done.
std::string Share(double boards, double total) {
  const double share = std::fmin(Percent * boards / total, Percent);
  if (share >= 1 || boards == 0) {
    return Printed("%.0f%%", std::floor(share));
  }
  if (share < SmallestShare) {
    return "<0.01%";
  }
  // Counted in hundredths of a percent straight away, so that rounding down cannot lose one.
  return Printed("%.2f%%", std::floor(Percent * Percent * boards / total) / Percent);
}

// An estimated total: plain up to a million, in e-notation above.
std::string About(long double boards) {
  return boards < PlainBoards ? Printed("%.0Lf", boards) : Scientific(boards);
}

} // namespace

std::string StatusLine(const char* verb, std::uint64_t boards, std::size_t blockSize,
                       double seconds, const std::optional<ProgressTotal>& total,
                       std::uint64_t already) {
  const auto done = static_cast<double>(boards);
  const double rate = seconds > 0 ? static_cast<double>(boards - already) / seconds : 0;
  std::string line = "placements: " + BoardsWord(boards) + ' ' + verb + ", " +
                     ReadableBytes(done * static_cast<double>(blockSize)) + ", " +
                     Printed("%.1f s, %.0f boards/s", seconds, rate);
  if (!total || total->form == ProgressTotal::Form::AtLeast || !std::isfinite(total->boards) ||
      total->boards <= 0) {
    return line;
  }
  const long double left = total->boards - done;
  if (total->form == ProgressTotal::Form::Exact) {
    line += ", " + Share(done, static_cast<double>(total->boards));
    if (rate > 0) {
      line += ", " + ReadableSpan(std::fmax(left, 0.0L) / rate) + " left";
    }
  } else {
    line += ", of about " + About(total->boards);
    // An estimate already passed says nothing of the time left.
    if (rate > 0 && left > 0) {
      line += ", about " + ReadableSpan(left / rate) + " left";
    }
  }
  return line;
}

std::string FirstBoardLine(std::uint64_t already, const FirstBoardSearch& search, double seconds) {
  const auto count = [](long double value) {
    return value < PlainBoards ? Printed("%.0Lf", value) : Scientific(value);
  };
  const long double pace = seconds > 0 ? static_cast<long double>(search.steps) / seconds : 0;
  std::string line = std::string("placements: looking for the first board") +
                     (already > 0 ? " after the " + BoardsWord(already) + " MyFile holds" : "") +
                     ", none written yet: " + count(static_cast<long double>(search.steps)) +
                     " steps in " + Printed("%.1f s", seconds) + ", " + count(pace) + " steps/s";
  if (search.rows > 0 && search.branch > 0) {
    // An estimate below what the walk has already taken in the branch is no estimate of it.
    const long double branch = std::max(search.branch, static_cast<long double>(search.branchDone));
    line += "; the branch in hand (its first " + std::to_string(search.rows) +
            (search.rows == 1 ? " row" : " rows") + " fixed) about " + count(branch) + " steps";
    if (pace > 0) {
      line += ", about " + ReadableSpan(branch / pace) + " at this pace";
    }
  }
  return line;
}

Progress::Progress(std::ostream& err, bool terminal, const char* verb, std::size_t blockSize,
                   std::function<std::uint64_t()> boards, bool freshLine, std::uint64_t already,
                   std::function<FirstBoardSearch()> firstBoard)
    : err_(err), terminal_(terminal), verb_(verb), blockSize_(blockSize),
      boards_(std::move(boards)), firstBoard_(std::move(firstBoard)), already_(already),
      freshLine_(freshLine), thread_([this] { Run(); }) {}

Progress::~Progress() { Stop(); }

void Progress::SetTotal(const ProgressTotal& total) {
  const std::lock_guard<std::mutex> lock(totalMutex_);
  total_ = total;
}

std::string Progress::Line(double seconds, bool last, bool done) const {
  std::optional<ProgressTotal> total;
  if (!last) {
    const std::lock_guard<std::mutex> lock(totalMutex_);
    total = total_;
  }
  const std::uint64_t boards = boards_();
  // A run stopped before its first board says how far the search for it got.
  if (!done && firstBoard_ && boards == already_) {
    return FirstBoardLine(already_, firstBoard_(), seconds);
  }
  return StatusLine(verb_, boards, blockSize_, seconds, total, already_);
}

void Progress::Begin() {
  if (freshLine_) {
    err_ << '\n';
    freshLine_ = false;
  }
}

void Progress::Run() {
  const Seconds every = terminal_ ? TerminalEvery : OtherEvery;
  auto next = start_ + std::chrono::duration_cast<Clock::duration>(terminal_ ? Quiet : every);
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_.wait_until(lock, next, [this] { return stopping_; })) {
    const std::string line = Line(Seconds(Clock::now() - start_).count(), false);
    Begin();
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

void Progress::Finish(bool done) {
  Stop();
  // The last line gives what was written; the share and time left have served their turn.
  const std::string line =
      Line(Seconds(Clock::now() - start_).count(), true, done) + (done ? ", done" : "");
  Begin();
  if (shown_ > 0) {
    const std::size_t wipe = shown_ > line.size() ? shown_ - line.size() : 0;
    err_ << '\r' << line << std::string(wipe, ' ') << '\n' << std::flush;
    shown_ = 0;
  } else {
    err_ << line << '\n' << std::flush;
  }
}
