#include "parts/prefix_filler.h"

#include <algorithm>
#include <cmath>

namespace prefixes {

std::uint64_t Mix(std::uint64_t value) {
  // NOLINTNEXTLINE(readability-magic-numbers)
  value += 0x9e3779b97f4a7c15ULL;
  // NOLINTNEXTLINE(readability-magic-numbers)
  value = (value ^ (value >> 30U)) * 0xbf58476d1ce4e5b9ULL;
  // NOLINTNEXTLINE(readability-magic-numbers)
  value = (value ^ (value >> 27U)) * 0x94d049bb133111ebULL;
  // NOLINTNEXTLINE(readability-magic-numbers)
  return value ^ (value >> 31U);
}

// The cells the filler's next piece can take while the target stays in reach, the cells
// before it left empty, in the order of board indices; the filler is left where it was.
void Choices(Filler& filler, std::vector<int>& choices, std::uint64_t& cells) {
  choices.clear();
  const int from = filler.Cell();
  while (!filler.AtEnd() && filler.Feasible()) {
    cells += StepCells;
    if (filler.Free()) {
      filler.Place();
      if (filler.Feasible()) {
        choices.push_back(filler.Cell() - 1);
      }
      filler.UnPlace();
    }
    filler.Pass();
  }
  while (filler.Cell() > from) {
    filler.UnPass();
  }
}

namespace {

// Systematic resampling of the descents by their numbers of choices (total in all): one offset
// from state, Walkers evenly spaced points over the choices; times says how often each is
// picked.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
void Pick(const std::vector<std::vector<int>>& choices, std::uint64_t total, std::uint64_t state,
          std::vector<std::size_t>& times) {
  const long double offset = static_cast<long double>(state >> 11U) * 0x1p-53L;
  std::fill(times.begin(), times.end(), 0);
  std::size_t walker = 0;
  std::uint64_t below = choices[0].size();
  // NOLINTNEXTLINE(readability-identifier-length)
  for (std::size_t k = 0; k < Walkers; ++k) {
    const long double point = (static_cast<long double>(k) + offset) * total / Walkers;
    while (static_cast<long double>(below) <= point && walker + 1 < Walkers) {
      below += choices[++walker].size();
    }
    std::size_t taken = walker;
    while (choices[taken].empty()) {
      --taken; // rounding at the top end: the last descent that has choices
    }
    ++times[taken];
  }
}

} // namespace

// The boards below the filler's prefix, estimated by Walkers descents side by side, a piece at
// a time, each next cell equally likely (Knuth's estimator), resampled before each piece by
// their numbers of choices: the product of the mean numbers is unbiased, and the resampling
// keeps the descents on the branches that hold most boards, where lone descents mostly miss
// them. 0 where no descent reaches a board.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
long double Descend(const Filler& start, std::uint64_t& state, std::uint64_t& cells) {
  std::vector<Filler> now(Walkers, start);
  std::vector<std::vector<int>> choices(Walkers);
  std::vector<std::size_t> times(Walkers);
  std::vector<std::size_t> source(Walkers); // the descent each one's choices are drawn from
  std::vector<std::size_t> unpicked;
  const std::uint64_t copyCells = start.CopyCells();
  cells += Walkers * copyCells;
  long double estimate = 1;
  while (!now.front().Done()) {
    std::uint64_t total = 0;
    // NOLINTNEXTLINE(readability-identifier-length)
    for (std::size_t i = 0; i < Walkers; ++i) {
      const std::uint64_t before = now[i].Work();
      Choices(now[i], choices[i], cells);
      cells += now[i].Work() - before;
      total += choices[i].size();
    }
    if (total == 0) {
      return 0;
    }
    estimate *= static_cast<long double>(total) / Walkers;
    // A descent picked once stays where it is; one picked more often is copied over those not
    // picked.
    state = Mix(state);
    Pick(choices, total, state, times);
    unpicked.clear();
    // NOLINTNEXTLINE(readability-identifier-length)
    for (std::size_t i = 0; i < Walkers; ++i) {
      source[i] = i;
      if (times[i] == 0) {
        unpicked.push_back(i);
      }
    }
    // NOLINTNEXTLINE(readability-identifier-length)
    for (std::size_t i = 0; i < Walkers; ++i) {
      for (std::size_t copy = 1; copy < times[i]; ++copy) {
        const std::size_t slot = unpicked.back();
        unpicked.pop_back();
        now[slot] = now[i];
        source[slot] = i;
        cells += copyCells;
      }
    }
    // NOLINTNEXTLINE(readability-identifier-length)
    for (std::size_t k = 0; k < Walkers; ++k) {
      const std::vector<int>& from = choices[source[k]];
      state = Mix(state);
      const int chosen = from[static_cast<std::size_t>(state % from.size())];
      Filler& filler = now[k];
      const std::uint64_t before = filler.Work();
      while (filler.Cell() < chosen) {
        filler.Pass();
        cells += StepCells;
      }
      filler.Place();
      cells += filler.Work() - before + StepCells;
    }
  }
  return estimate;
}

} // namespace prefixes
