// The prefixes a plan cuts a run at, and the planner that sizes and splits them, each kind by
// the means its row of the piece table gives it.
#pragma once

#include <cstdint>
#include <gmpxx.h>
#include <memory>
#include <optional>
#include <vector>

#include "parts/cut_points.h"
#include "rules/rules.h"
#include "search/range.h"

namespace plan {

// A prefix: the pieces on the cells before cell, the rest of the board open.
struct Node {
  Placement pieces;
  int cell = 0;
  PrefixSize size;
  bool whole = false; // the prefix is a single board, or nothing can be cut from it
  bool sized = false; // sized where it was made
};

// The boards of every prefix in nodes, estimated or exact.
long double Total(const std::vector<Node>& nodes);

// Sizes prefixes exactly where the kind has a count below any prefix (rooks by their formula,
// kings and horses by rows where the transfer reaches, elephants at their maximum on the edge),
// else queens a row at a time, kings at their maximum by the bands of one shared sample, and
// the others counted within a number of steps or estimated by walks over the units of the
// kind's estimate; and splits a prefix into its children where its boards part. Each size and
// split depends on its prefix alone, so that the threads sharing the work change nothing.
class Planner {
public:
  explicit Planner(const Case& puzzle);
  ~Planner();
  Planner(const Planner&) = delete;
  Planner& operator=(const Planner&) = delete;
  Planner(Planner&&) = delete;
  Planner& operator=(Planner&&) = delete;

  // The work the planner took before sizing any prefix, in cells.
  std::uint64_t Setup() const;
  // Whether the boards below every prefix are counted, not estimated.
  bool CountsEveryPrefix() const;
  // Whether some prefixes may be counted by walking their boards, deeper ones more likely.
  bool CountsBelowSome() const;
  // Whether prefixes are estimated a row at a time (queens).
  bool Rows() const;
  // The run's boards as the count gives them, where it reaches.
  std::optional<mpz_class> RunCount(int threads) const;
  // Where every prefix is counted: the boards whose cells before cell hold exactly pieces
  // (ascending cells, none attacking another). Adds the work the count took to cells; safe on
  // several threads at once.
  mpz_class Below(const Placement& pieces, int cell, std::uint64_t& cells) const;

  // Sizes the nodes not sized yet on threads, each taking every threads-th one. Queens are
  // walked first, once for each start not walked before (a prefix and its mirror, in one round
  // or in two, share it). Returns the cells walked.
  std::uint64_t SizeAll(std::vector<Node>& nodes, int threads);

  // Sizes the estimated nodes again, each with walks of its own that nothing chose it by: the
  // rounds split the prefixes whose estimates came out heavy and keep those that came out light,
  // so that the estimates they end with err low; fresh ones do not. Returns the cells walked.
  std::uint64_t Resize(std::vector<Node>& nodes, int threads) const;

  // The children of each node marked in split, in the order of board indices, made on threads;
  // a node past limit is followed down its heavier children where the kind's boards lie along
  // one chain (kings at their maximum past 16). Adds the cells walked to cells.
  std::vector<std::vector<Node>> SplitAll(const std::vector<Node>& nodes,
                                          const std::vector<bool>& split, long double limit,
                                          int threads, std::uint64_t& cells) const;

  class Sizer;

private:
  struct Walks;
  std::unique_ptr<Sizer> sizer_;
  std::unique_ptr<Walks> walked_; // queens' walks so far
};

} // namespace plan
