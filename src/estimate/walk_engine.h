// The estimate's engine: many walks of one model side by side, resampled by weight, and the
// sixteen seeded runs of them, shared among threads.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "base/on_threads.h"
#include "estimate/estimate_models.h"
#include "estimate/walk_model.h"
#include "rules/rules.h"

// A unit stays empty with probability (units left - pieces left) / units left, so that the
// units that hold a piece are a uniform choice, or takes a piece on one of its free cells, each
// as likely; the walk's weight is one over the probability of its choices. Many walks go side
// by side and are resampled by weight at checkpoints (sequential Monte Carlo): each run's
// product of mean weights is an unbiased estimate, and independent runs give the interval.
namespace walk {

constexpr int Replicates = 16;          // independent runs, shared among the job's threads
constexpr double WorkPerSecond = 1.8e8; // cell visits a thread makes in about a second
constexpr std::size_t FewestWalks = 16;
constexpr double MostBytes = 40e6; // the walks of one thread, twice over for resampling
constexpr double MostWalks = 200000;
constexpr int LookAheadUpTo = 8;

// One run of walks side by side, all seeded alike.
template <class Model> class Run {
public:
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  Run(const Model& model, int target, std::size_t walks, std::uint64_t seed,
      const std::atomic<bool>* stop)
      : model_(model), target_(target), stop_(stop), random_(seed),
        now_(walks, Walk{{}, target, 1}), next_(walks), order_(walks),
        groupStart_(static_cast<std::size_t>(target) + 2) {}

  // The run's estimate of the boards with target pieces.
  long double Estimate() { return EstimateFrom({typename Model::State{}}, 0); }

  // The same for the units from first on, the walks starting from starts in turn, each start
  // weighed by weights (1 where none): the weighed mean over starts of the boards below each.
  long double EstimateFrom(const std::vector<typename Model::State>& starts, int first,
                           const std::vector<long double>* weights = nullptr) {
    const int units = model_.Units();
    if (target_ > units - first) {
      return 0;
    }
    for (std::size_t i = 0; i < now_.size(); ++i) {
      Walk& walk = now_[i];
      walk.state = starts[i % starts.size()];
      model_.Survey(walk.state);
      walk.guide = model_.Guide(walk.state, target_, units - first);
      walk.weight =
          std::exp(walk.guide) * (weights != nullptr ? (*weights)[i % weights->size()] : 1);
    }
    for (int unit = first; unit < units; ++unit) {
      if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
        return 0;
      }
      for (Walk& walk : now_) {
        Advance(walk, unit, units - unit);
      }
      if (unit + 1 < units && model_.Checkpoint(unit)) {
        Resample();
      }
    }
    long double total = 0;
    for (const Walk& walk : now_) {
      total += walk.weight;
    }
    return total / static_cast<long double>(now_.size());
  }

  // After an estimate: each walk's state and weight, the weights' mean the estimate.
  template <class Visit> void ForEachWalk(const Visit& visit) const {
    for (const Walk& walk : now_) {
      visit(walk.state, walk.weight);
    }
  }

private:
  struct Walk {
    typename Model::State state;
    int left = 0;
    long double weight = 1;
    long double guide = 0; // the model's guide for the walk's state
  };

  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void Advance(Walk& walk, int unit, int unitsLeft) {
    if (walk.weight != 0 && walk.left > 0) {
      const Mask free = model_.Free(walk.state, unit);
      const long double empty =
          static_cast<long double>(unitsLeft - walk.left) / static_cast<long double>(unitsLeft);
      const long double total = Score(walk, unit, unitsLeft, free);
      if (total == 0) {
        if (unitsLeft - 1 < walk.left) {
          walk.weight = 0;
        }
      } else if (Uniform(random_) < empty) {
        walk.weight /= empty;
      } else {
        walk.weight *= Draw(walk, unit, free, total) / (1 - empty);
        --walk.left;
      }
    }
    model_.Next(walk.state);
    if (walk.weight != 0) {
      const long double guide = model_.Guide(walk.state, walk.left, unitsLeft - 1);
      walk.weight *= std::exp(static_cast<double>(guide - walk.guide));
      walk.guide = guide;
    }
  }

  // Lays the walk's piece on a cell of unit's free cells drawn by score (total: the scores'
  // sum, as Score left them); returns total over the cell's score.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  long double Draw(Walk& walk, int unit, Mask free, long double total) {
    long double mark = Uniform(random_) * total;
    int choice = 0;
    if constexpr (!Model::OwnScores) {
      if (even_) {
        // Each free cell scores 1: the cell at the mark's whole part, as the loop below finds.
        choice = std::min(static_cast<int>(mark), choices_ - 1);
        Mask rest = free;
        for (int skipped = 0; skipped < choice; ++skipped) {
          rest &= rest - 1;
        }
        model_.Place(walk.state, unit, __builtin_ctzll(rest));
        return total;
      }
    }
    while (choice + 1 < choices_ && mark >= scores_[choice]) {
      mark -= scores_[choice];
      ++choice;
    }
    if constexpr (Model::OwnScores) {
      walk.weight *= model_.Settle(walk.state, unit, cells_[choice], random_);
    } else {
      model_.Place(walk.state, unit, cells_[choice]);
    }
    return total / scores_[choice];
  }

  // Scores each free cell of the unit by the free cells the next unit keeps when a piece stands
  // there (one more where the next unit may stay empty), so that walks head away from dead
  // ends; a cell that leaves none is a dead end. Returns the scores' sum.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  long double Score(const Walk& walk, int unit, int unitsLeft, Mask free) {
    choices_ = 0;
    even_ = false;
    if constexpr (Model::OwnScores) {
      choices_ = model_.Scores(walk.state, cells_, scores_);
    } else {
      const bool lookAhead = Model::LookAhead && unitsLeft > 1 && Bits(free) <= LookAheadUpTo;
      if (!lookAhead) {
        // Every cell alike: nothing to list (the sum of ones is the count, exactly).
        even_ = true;
        choices_ = Bits(free);
        return choices_;
      }
      for (Mask rest = free; rest != 0; rest &= rest - 1) {
        const int cell = __builtin_ctzll(rest);
        long double score = 1;
        if (lookAhead) {
          typename Model::State after = walk.state;
          model_.Place(after, unit, cell);
          model_.Next(after);
          const bool mayStayEmpty = unitsLeft - 1 > walk.left - 1;
          score = Bits(model_.Free(after, unit + 1)) + (mayStayEmpty ? 1 : 0);
        }
        cells_[choices_] = cell;
        scores_[choices_++] = score;
      }
    }
    long double total = 0;
    for (int i = 0; i < choices_; ++i) {
      total += scores_[i];
    }
    return total;
  }

  // Walks with as many pieces left face alike futures: within each such group, resample
  // systematically in proportion to weight, each taking the group's mean weight. The groups
  // keep their total weight, so the estimate stays unbiased.
  void Resample() {
    std::fill(groupStart_.begin(), groupStart_.end(), 0);
    for (const Walk& walk : now_) {
      ++groupStart_[walk.left + 1];
    }
    for (int left = 0; left <= target_; ++left) {
      groupStart_[left + 1] += groupStart_[left];
    }
    std::vector<std::size_t> filled(groupStart_.begin(), groupStart_.end() - 1);
    for (std::size_t i = 0; i < now_.size(); ++i) {
      order_[filled[now_[i].left]++] = i;
    }
    for (int left = 0; left <= target_; ++left) {
      ResampleGroup(groupStart_[left], groupStart_[left + 1]);
    }
    now_.swap(next_);
  }

  void ResampleGroup(std::size_t first, std::size_t last) {
    long double total = 0;
    std::size_t alive = first;
    for (std::size_t i = first; i < last; ++i) {
      total += now_[order_[i]].weight;
      alive = now_[order_[i]].weight > 0 ? i : alive;
    }
    if (total == 0) {
      for (std::size_t i = first; i < last; ++i) {
        next_[i] = now_[order_[i]];
      }
      return;
    }
    const long double step = total / static_cast<long double>(last - first);
    long double mark = step * Uniform(random_);
    long double reached = 0;
    std::size_t taken = first;
    for (std::size_t i = first; i < last; ++i) {
      reached += now_[order_[i]].weight;
      for (; taken < last && mark < reached; ++taken, mark += step) {
        next_[taken] = now_[order_[i]];
        next_[taken].weight = step;
      }
    }
    for (; taken < last; ++taken) { // rounding can leave the last one short
      next_[taken] = now_[order_[alive]];
      next_[taken].weight = step;
    }
  }

  const Model& model_;
  int target_;
  const std::atomic<bool>* stop_;
  std::array<int, MaskBits> cells_{};
  std::array<long double, MaskBits> scores_{};
  int choices_ = 0;
  bool even_ = false; // the last unit's free cells all scored 1, unlisted
  std::mt19937_64 random_;
  std::vector<Walk> now_;
  std::vector<Walk> next_;
  std::vector<std::size_t> order_;
  std::vector<std::size_t> groupStart_;
};

// The boards below a prefix of puzzle, by walks of model kept to the cells past it (its From)
// from the state the prefix leaves: as many as the prefix's work allows, FewestWalks at least.
template <class Model>
BelowEstimate RunBelow(Model model, const Case& puzzle, const Below& prefix) {
  const typename Model::State start = model.From(prefix.pieces, prefix.cell);
  const int left = puzzle.target - static_cast<int>(prefix.pieces.size());
  if (left < 0 || model.Units() == 0) {
    const long double boards = left == 0 ? 1 : 0; // the prefix is a whole board, or none
    return {boards, 1};
  }
  const double walkCells = model.Units() * model.UnitCost();
  const auto walks =
      static_cast<std::size_t>(std::max(prefix.work / walkCells, static_cast<double>(FewestWalks)));
  Run<Model> run(model, left, walks, prefix.seed, nullptr);
  return {run.EstimateFrom({start}, 0),
          static_cast<std::uint64_t>(static_cast<double>(walks) * walkCells)};
}

inline std::uint64_t Seed(const PieceRow& kind, int side, int target, int replicate) {
  std::seed_seq seq{kind.code, side, target, replicate};
  std::array<std::uint32_t, 2> words{};
  seq.generate(words.begin(), words.end());
  return (std::uint64_t{words[0]} << (MaskBits / 2)) | words[1];
}

// The boards the runs of model lay, each run seeded apart from the estimate's, its walks as many
// as size asks for all runs, within the bytes they may keep; shared among threads. Each run's
// boards weigh their share of its estimate, so that runs however far apart their estimates fall
// weigh alike but for how many different boards their weights amount to (see below). The
// boards are in the order of the runs, so that the sample does not depend on the threads.
template <class Model>
std::vector<WeighedBoard> SampleAll(const Model& model, const Case& puzzle, const SampleSize& size,
                                    int threads) {
  constexpr double MostBoards = MostBytes / sizeof(WeighedBoard);
  const double walkCells = model.Units() * model.UnitCost();
  const double wanted = std::min(std::max(size.work / walkCells, static_cast<double>(size.boards)),
                                 size.mostWork / walkCells);
  const auto walks = static_cast<std::size_t>(
      std::clamp(wanted / Replicates, static_cast<double>(FewestWalks), MostBoards / Replicates));
  std::vector<std::vector<WeighedBoard>> runs(Replicates);
  threads = std::clamp(threads, 1, Replicates);
  OnThreads(threads, [&](int first) {
    for (int replicate = first; replicate < Replicates; replicate += threads) {
      const std::uint64_t seed =
          Seed(*puzzle.kind, puzzle.side, puzzle.target, Replicates + replicate);
      Run<Model> run(model, puzzle.target, walks, seed, nullptr);
      const long double estimate = run.Estimate();
      if (estimate == 0) {
        continue;
      }
      const long double share = 1 / (estimate * static_cast<long double>(walks));
      run.ForEachWalk([&](const typename Model::State& state, long double weight) {
        if (weight > 0) {
          runs[static_cast<std::size_t>(replicate)].push_back({model.Board(state), weight * share});
        }
      });
    }
  });
  // Each run weighs as many different boards as its weights amount to, (sum w)^2 / sum w^2 over
  // its boards, copies merged: a run whose walks died out or coincide, so that a few boards hold
  // its weight, says less where its boards lie than one whose weight is spread.
  std::vector<long double> spread(runs.size(), 0);
  long double spreads = 0;
  std::size_t laid = 0;
  for (std::size_t replicate = 0; replicate < runs.size(); ++replicate) {
    const std::vector<WeighedBoard>& run = runs[replicate];
    std::vector<std::size_t> order(run.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&run](std::size_t one, std::size_t other) {
      return run[one].rows < run[other].rows;
    });
    long double sum = 0;
    long double squares = 0;
    for (std::size_t i = 0; i < order.size();) {
      long double board = 0;
      const std::size_t first = i;
      for (; i < order.size() && run[order[i]].rows == run[order[first]].rows; ++i) {
        board += run[order[i]].weight;
      }
      sum += board;
      squares += board * board;
    }
    spread[replicate] = squares > 0 ? sum * sum / squares : 0;
    spreads += spread[replicate];
    laid += run.size();
  }
  std::vector<WeighedBoard> boards;
  boards.reserve(laid);
  for (std::size_t replicate = 0; replicate < runs.size(); ++replicate) {
    for (WeighedBoard& board : runs[replicate]) {
      board.weight *= spread[replicate] / spreads;
      boards.push_back(board);
    }
    std::vector<WeighedBoard>().swap(runs[replicate]); // the run's boards are held once
  }
  return boards;
}

// The runs of model, shared among the job's threads (each run's seed is its own, so the
// results do not depend on their number); units is the pieces the model's walks place.
template <class Model>
std::vector<long double> RunAll(const Model& model, const Job& job, int units) {
  const double work = job.effort * WorkPerSecond / (model.Units() * model.UnitCost());
  constexpr double WalkBytes = 2.0 * (sizeof(typename Model::State) + 2 * sizeof(long double));
  const auto walks = static_cast<std::size_t>(
      std::clamp(work / (Replicates / 2.0), static_cast<double>(FewestWalks),
                 std::min(MostWalks, MostBytes / WalkBytes)));
  std::vector<long double> results(Replicates);
  const int threads = std::clamp(job.threads, 1, Replicates);
  auto share = [&](int first) {
    for (int replicate = first; replicate < Replicates; replicate += threads) {
      const std::uint64_t seed = Seed(*job.kind, job.side, job.target, replicate);
      results[replicate] = Run<Model>(model, units, walks, seed, job.stop).Estimate();
    }
  };
  OnThreads(threads, share);
  return results;
}

} // namespace walk
