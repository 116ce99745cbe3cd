// What a walk model tells the estimate's engine, with the defaults most models keep.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <random>

#include "base/bits.h"
#include "board/limits.h"

// A walk goes down the search tree one unit at a time: a unit is a set of cells that holds one
// piece at most (a queen's row, an elephant's falling diagonal, a king's 2 x 2 square, two cells
// a horse's jump joins). A model says what its units are; it derives from WalkModel and declares
// only what differs from the defaults below, and always:
//   struct State;                                  what a walk carries from unit to unit
//   int Units() const;                             its number of units
//   double UnitCost() const;                       a unit's cost, in cell visits
//   Mask Free(const State&, int unit) const;       the unit's free cells, as bits
//   void Place(State&, int unit, int cell) const;  a piece on one of them
// A model that draws its units itself (OwnScores) declares instead of Place:
//   int Scores(const State&, cells, scores) const;       its choices and their weights
//   long double Settle(State&, int unit, int choice, random) const;  lays the choice
namespace walk {

using Mask = std::uint64_t;

constexpr double StepCost = 8;    // a unit's own cost, in cell visits
constexpr double SelectShare = 4; // picking a free cell runs over about side / 4 of a mask's bits

struct Defaults {
  static constexpr bool OwnScores = false; // the model scores and lays its units itself
  static constexpr bool LookAhead = true;  // cells scored by the free cells the next unit keeps
  // The logarithm of a guess at the boards below a state, steering the resampling; 0 for none.
  template <class State>
  static long double Guide(const State& /*state*/, int /*left*/, int /*unitsLeft*/) {
    return 0;
  }
  // Brings a fresh state up to date before the first unit.
  template <class State> static void Survey(State& /*state*/) {}
  // Whether the walks are resampled after unit.
  static bool Checkpoint(int /*unit*/) { return true; }
  // Moves a state on to the next unit.
  template <class State> static void Next(State& /*state*/) {}
};

// A double in [0, 1) from the walk's generator.
inline double Uniform(std::mt19937_64& random) {
  constexpr int MantissaBits = 53;
  return static_cast<double>(random() >> (MaskBits - MantissaBits)) *
         std::ldexp(1.0, -MantissaBits);
}

inline int Bits(Mask mask) { return PopCount(mask); }

// The rows of a board a walk laid, as bits (y in row x at bit y of rows[x]).
using Rows = std::array<Mask, MaskBits>;

inline Mask LowBits(int count) { return count >= MaskBits ? ~Mask{0} : (Mask{1} << count) - 1; }

} // namespace walk
