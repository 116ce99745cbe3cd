#include "main/ordered_search.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "search/range.h"
#include "search/search.h"

namespace {

// The rows of the prefixes that cut the order. Each piece must hold enough steps to outweigh
// handing it over, yet few enough boards that the pieces after the first fill their room
// while it is written. Queens at the maximum, 8 threads, boards in 10 s by the rows fixed:
// side 20 best at 6, 24 at 9, 28 at 12, 32 at 14, each falling off steeply two rows deeper.
constexpr int ShallowRowsLess = 9;
constexpr int DeepRowsLess = 2;
int PrefixRows(int side) {
  return std::max(1, std::min(3 * side / 4 - ShallowRowsLess, side / 2 - DeepRowsLess));
}
// A piece's blocks waiting at most.
constexpr std::size_t PieceRoom = std::size_t{256} << 10;
// The blocks waiting at most in all pieces but the first, whose blocks go on to the writer.
constexpr std::size_t WaitingRoom = std::size_t{16} << 20;
// Pieces a thread not yet handed over (the window). While the first piece is written, the
// threads search on past it; a window too narrow leaves them idle behind a first piece with
// many boards (queens 28 at the maximum, 8 threads: boards in 10 s 1.5 times as many at 16 as
// at 4).
constexpr std::size_t PiecesAThread = 16;
// A thread hands its blocks over in batches of about this many bytes, fewer where so many
// threads search that their batches would outweigh the pieces' room.
constexpr std::size_t Batch = std::size_t{64} << 10;
std::size_t BatchFor(int threads) {
  return std::min(Batch, WaitingRoom / 4 / static_cast<std::size_t>(std::max(threads, 1)));
}

struct Piece {
  std::optional<Placement> from; // none: the start of the order
  std::optional<Placement> to;   // set once the next prefix is known; none at the end
  bool bounded = false;          // to is known (or the order ends after it)
  bool taken = false;
  bool done = false;
  std::string blocks; // formatted, waiting for the writer
};

// The pieces between the generator of prefixes, the searching threads and the thread that
// hands the blocks over; one mutex guards them all.
class Pieces {
public:
  explicit Pieces(int threads) : window_(PiecesAThread * static_cast<std::size_t>(threads)) {}

  // Called by the generator for each prefix, in order; false once the run stops.
  bool Add(std::optional<Placement> from) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stop_ || pieces_.size() < window_; });
    if (stop_) {
      return false;
    }
    if (!pieces_.empty()) {
      pieces_.back().to = from;
      pieces_.back().bounded = true;
    }
    Piece piece;
    piece.from = std::move(from);
    pieces_.push_back(std::move(piece));
    changed_.notify_all();
    return true;
  }

  // The generator has ended: the last piece runs to the end of the range.
  void Generated(const std::optional<Placement>& end) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!pieces_.empty()) {
      pieces_.back().to = end;
      pieces_.back().bounded = true;
    }
    generated_ = true;
    changed_.notify_all();
  }

  // The next piece to search, waiting until one is ready; nullptr once there is none.
  Piece* Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    Piece* piece = nullptr;
    changed_.wait(lock, [this, &piece] {
      piece = nullptr;
      for (Piece& candidate : pieces_) {
        if (!candidate.taken) {
          piece = &candidate;
          break;
        }
      }
      return stop_ || (piece != nullptr ? piece->bounded : generated_);
    });
    if (stop_ || piece == nullptr) {
      return nullptr;
    }
    piece->taken = true;
    return piece;
  }

  // A searching thread's blocks of piece; waits while the piece holds PieceRoom bytes
  // already, or a piece after the first while the pieces hold WaitingRoom. False once the run
  // stops.
  bool Hand(Piece& piece, std::string& blocks, bool done) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this, &piece] {
      return stop_ || (piece.blocks.size() < PieceRoom &&
                       (&piece == &pieces_.front() || waiting_ < WaitingRoom));
    });
    if (stop_) {
      return false;
    }
    waiting_ += blocks.size();
    piece.blocks += blocks;
    blocks.clear();
    piece.done = done;
    changed_.notify_all();
    return true;
  }

  // For the thread that hands blocks over: the first piece's waiting blocks, into blocks, as
  // soon as it has some; false once every piece is handed over or the run stops.
  bool Next(std::string& blocks) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] {
        return stop_ || (pieces_.empty() && generated_) ||
               (!pieces_.empty() && (!pieces_.front().blocks.empty() || pieces_.front().done));
      });
      if (stop_ || pieces_.empty()) {
        return false;
      }
      Piece& first = pieces_.front();
      if (!first.blocks.empty()) {
        waiting_ -= first.blocks.size();
        blocks.swap(first.blocks);
        changed_.notify_all();
        return true;
      }
      pieces_.pop_front();
      changed_.notify_all();
    }
  }

  void Stop() {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }

  bool Stopped() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
  }

private:
  const std::size_t window_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> pieces_; // from the first piece not handed over yet
  std::size_t waiting_ = 0;  // bytes of blocks in pieces_
  bool generated_ = false;
  bool stop_ = false;
};

// One searching thread: pieces until none is left, each searched in its range.
void SearchPieces(const Case& puzzle, Pieces& pieces, SearchWatch& watch, std::size_t batch) {
  SearchLimits limits;
  limits.watch = &watch;
  const std::size_t blockSize = BlockSizeOf(puzzle.side);
  std::string blocks;
  while (Piece* piece = pieces.Take()) {
    bool going = true;
    // Each piece's walk counts its steps from 0 and posts them as it goes; the steps of the
    // thread's earlier pieces stand beside them.
    std::uint64_t steps = 0;
    watch.steps.store(0, std::memory_order_relaxed);
    Walk(
        puzzle, {piece->from, piece->to}, limits,
        [&](const Board& board) {
          const std::size_t end = blocks.size();
          blocks.resize(end + blockSize);
          FormatBoard(board, blocks.data() + end);
          if (blocks.size() >= batch) {
            going = pieces.Hand(*piece, blocks, false);
          }
          return going;
        },
        &steps);
    watch.earlier.fetch_add(steps, std::memory_order_relaxed);
    watch.steps.store(0, std::memory_order_relaxed);
    if (!going || !pieces.Hand(*piece, blocks, true)) {
      break;
    }
  }
}

int PiecesRows(int side, int prefixRows) { return prefixRows > 0 ? prefixRows : PrefixRows(side); }

// Cuts range into pieces at the prefixes of rows rows, in order.
void CutRange(const Case& puzzle, const BoardRange& range, int rows, Pieces& pieces) {
  // The first piece starts where the range does: at the start of the order in place of the
  // first prefix, or before every prefix handed over.
  bool first = !range.from;
  if (range.from) {
    pieces.Add(range.from);
  }
  RowPrefixes(puzzle, rows, range, [&](const Board& board) {
    std::optional<Placement> prefix;
    if (!first) {
      prefix = PlacementOf(board);
      // A prefix at or after the end of the range starts no piece of it.
      if (range.to && ComparePlacements(*prefix, *range.to) >= 0) {
        return false;
      }
    }
    first = false;
    return pieces.Add(std::move(prefix));
  });
  pieces.Generated(range.to);
}

// Stops the pieces and waits for the thread that cuts them and those that search them.
void EndAll(Pieces& pieces, std::thread& generator, std::vector<std::thread>& searchers) {
  pieces.Stop();
  generator.join();
  for (std::thread& searcher : searchers) {
    searcher.join();
  }
}

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
bool BoardInRange(const Case& puzzle, const BoardRange& range, int threads, int prefixRows) {
  threads = std::max(1, threads);
  Pieces pieces(threads);
  std::thread generator(CutRange, std::cref(puzzle), std::cref(range),
                        PiecesRows(puzzle.side, prefixRows), std::ref(pieces));
  std::atomic<bool> found{false};
  std::vector<std::thread> searchers;
  searchers.reserve(static_cast<std::size_t>(threads));
  for (int searcher = 0; searcher < threads; ++searcher) {
    searchers.emplace_back([&] {
      std::string none;
      while (Piece* piece = pieces.Take()) {
        Walk(puzzle, {piece->from, piece->to}, {}, [&found](const Board& /*board*/) {
          found.store(true);
          return false;
        });
        if (found.load()) {
          // Any board will do: the others are called off.
          pieces.Stop();
        }
        if (!pieces.Hand(*piece, none, true)) {
          break;
        }
      }
    });
  }
  // Done pieces leave the window in order, so that later ones can come in.
  std::string none;
  while (pieces.Next(none)) {
  }
  EndAll(pieces, generator, searchers);
  return found.load();
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
bool OrderedSearch(const Case& puzzle, const BoardRange& range, std::vector<SearchWatch>& watches,
                   BlockWriter& writer, int prefixRows) {
  const int threads = std::max(1, static_cast<int>(watches.size()));
  Pieces pieces(threads);
  std::thread generator(CutRange, std::cref(puzzle), std::cref(range),
                        PiecesRows(puzzle.side, prefixRows), std::ref(pieces));
  std::vector<std::thread> searchers;
  searchers.reserve(static_cast<std::size_t>(threads));
  for (SearchWatch& watch : watches) {
    searchers.emplace_back(SearchPieces, std::cref(puzzle), std::ref(pieces), std::ref(watch),
                           BatchFor(threads));
  }
  // This thread hands the blocks over, piece after piece.
  const std::size_t blockSize = BlockSizeOf(puzzle.side);
  bool whole = true;
  std::string blocks;
  while (pieces.Next(blocks)) {
    for (std::size_t at = 0; at < blocks.size(); at += blockSize) {
      char* const room = writer.Next();
      if (room == nullptr) {
        whole = false;
        break;
      }
      std::memcpy(room, blocks.data() + at, blockSize);
      writer.Put();
    }
    blocks.clear();
    if (!whole) {
      break;
    }
  }
  whole = whole && !pieces.Stopped();
  EndAll(pieces, generator, searchers);
  return whole;
}
