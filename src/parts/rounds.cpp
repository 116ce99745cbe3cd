#include "parts/rounds.h"

#include <algorithm>

namespace plan {

namespace {

// The work, in cells walked, that the plan may spend on sizing prefixes for each part, and at
// most (about a second on the 2-core machine): a few parts take little, many parts need fine
// cuts.
constexpr std::uint64_t PlanningCellsAPart = 60'000'000;
constexpr std::uint64_t PlanningCells = 320'000'000;
// Past ManyParts parts the work allowed grows with them, up to MostPlanning times: thousands of
// parts need thousands of prefixes, each sized and kept.
constexpr double ManyParts = 64;
constexpr double MostPlanning = 8;
// A prefix heavier than the mean part over this is cut further, in rounds: each round cuts
// those within Spread of the heaviest, so that where nearly all boards lie along one chain of
// prefixes, the work goes down the chain rather than to its light side branches.
constexpr long double Finer = 8;
constexpr long double Spread = 2;
// Where work is left and the mean part holds RefinedBoards or more (about ten minutes of
// writing queens), estimated prefixes are cut down to the mean part over Finest.
constexpr long double Finest = 512;
constexpr long double RefinedBoards = 1e8L;
// A round of cuts goes over every prefix, at about this many cells each.
constexpr std::uint64_t RoundCells = 16;

// The rounds of cutting: the prefixes heavier than the mean part over finer (Finer, then
// smaller while work is left) are split, heaviest first, as many as the work left allows at the
// work a prefix has taken so far.
class Rounds {
public:
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  Rounds(Planner& planner, int side, int parts, int threads, double effort, std::uint64_t setup,
         std::uint64_t spent)
      : planner_(planner), side_(side), parts_(parts), threads_(threads),
        most_(PlanningAllowance(parts, effort)),
        budget_(std::min(
            most_, static_cast<std::uint64_t>(effort * static_cast<double>(PlanningCellsAPart)) *
                       static_cast<std::uint64_t>(parts))),
        setup_(setup), spent_(spent) {}

  // Cuts nodes finer round after round until nothing is heavy or the work is spent.
  void Run(std::vector<Node>& nodes) {
    for (;;) {
      spent_ += nodes.size() * RoundCells;
      long double limit = 0;
      std::vector<std::size_t> heavy = Heavy(nodes, limit);
      const std::uint64_t room = Room(nodes.size());
      if (heavy.empty() || room == 0) {
        break;
      }
      Order(heavy, nodes, limit);
      heavy.resize(std::min<std::size_t>(heavy.size(), room));
      Split(nodes, heavy, limit);
    }
  }

private:
  // The prefixes to split, and in limit the size past which a prefix is heavy.
  std::vector<std::size_t> Heavy(const std::vector<Node>& nodes, long double& limit) {
    long double heaviest = 0;
    bool estimated = false;
    for (const Node& node : nodes) {
      heaviest = std::max(heaviest, node.whole ? 0 : node.size.estimate);
      estimated = estimated || (!node.whole && !node.size.exact);
    }
    const long double total = Total(nodes);
    // Work left where nothing is heavy goes to cutting estimated prefixes finer: their
    // children are sized with walks of their own, so the parts rest on more walks. Not for
    // parts of a few minutes' writing, whose runs the plan's time would weigh on.
    const bool refined = estimated && total / parts_ >= RefinedBoards;
    std::vector<std::size_t> heavy;
    for (;;) {
      // Queens' estimates have a long tail (a few walks carry most boards), so those that
      // look light are often not: all heavy ones are split, those of fewer queens first.
      limit = planner_.Rows() ? total / parts_ / finer_
                              : std::max(total / parts_ / finer_, heaviest / Spread);
      // Then the estimated ones, where deeper prefixes may be counted, so that where the
      // walks reach, the parts are exact.
      heavy.clear();
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].whole && (nodes[i].size.estimate > limit ||
                                (!nodes[i].size.exact && planner_.CountsBelowSome()))) {
          heavy.push_back(i);
        }
      }
      if (!heavy.empty() || !refined || finer_ >= Finest) {
        return heavy;
      }
      finer_ *= 2;
    }
  }

  // How many prefixes this round may split, among count.
  std::uint64_t Room(std::size_t count) const {
    const std::uint64_t perSplit =
        ((spent_ - setup_) / sized_ + 1) *
        (splits_ == 0 ? static_cast<std::uint64_t>(side_) : (children_ + splits_ - 1) / splits_);
    // Half of what the work left allows: the children of deeper prefixes may cost more. One
    // split a round at least while the work left allows it, or while there are fewer
    // prefixes than parts, unless it alone would take the plan well past its time.
    const bool oneAtLeast = (count < static_cast<std::size_t>(parts_) && perSplit <= 2 * most_) ||
                            (spent_ < budget_ && budget_ - spent_ >= perSplit);
    return spent_ >= budget_
               ? 0
               : std::max<std::uint64_t>((budget_ - spent_) / perSplit / 2, oneAtLeast ? 1 : 0);
  }

  // Heaviest first; for queens, prefixes of fewer pieces before those of more.
  void Order(std::vector<std::size_t>& heavy, const std::vector<Node>& nodes,
             long double limit) const {
    std::stable_sort(heavy.begin(), heavy.end(), [&](std::size_t one, std::size_t other) {
      if (planner_.Rows() && nodes[one].pieces.size() != nodes[other].pieces.size()) {
        return nodes[one].pieces.size() < nodes[other].pieces.size();
      }
      const bool oneHeavy = nodes[one].size.estimate > limit;
      if (oneHeavy != (nodes[other].size.estimate > limit)) {
        return oneHeavy;
      }
      return nodes[one].size.estimate > nodes[other].size.estimate;
    });
  }

  // Splits the heavy prefixes, each in its place in the order, and sizes their children.
  void Split(std::vector<Node>& nodes, const std::vector<std::size_t>& heavy, long double limit) {
    std::vector<bool> split(nodes.size(), false);
    // NOLINTNEXTLINE(readability-identifier-length)
    for (const std::size_t i : heavy) {
      split[i] = true;
    }
    std::vector<std::vector<Node>> made = planner_.SplitAll(nodes, split, limit, threads_, spent_);
    std::vector<Node> next;
    std::vector<Node> fresh;
    std::vector<std::size_t> where;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (!split[i]) {
        next.push_back(std::move(nodes[i]));
        continue;
      }
      for (Node& child : made[i]) {
        where.push_back(next.size());
        next.emplace_back();
        fresh.push_back(std::move(child));
      }
    }
    spent_ += planner_.SizeAll(fresh, threads_);
    sized_ += fresh.size();
    splits_ += heavy.size();
    children_ += fresh.size();
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      next[where[i]] = std::move(fresh[i]);
    }
    nodes = std::move(next);
  }

  Planner& planner_;
  const int side_;
  const int parts_;
  const int threads_;
  const std::uint64_t most_;
  const std::uint64_t budget_;
  const std::uint64_t setup_; // the planner's own setup, not work a prefix takes
  std::uint64_t spent_;
  std::uint64_t sized_ = 1;
  // Splits so far and the children they made: a split costs about its children's sizing.
  std::uint64_t splits_ = 0;
  std::uint64_t children_ = 0;
  long double finer_ = Finer;
};

} // namespace

std::uint64_t PlanningAllowance(int parts, double effort) {
  return static_cast<std::uint64_t>(
      effort * static_cast<double>(PlanningCells) *
      std::clamp(static_cast<double>(parts) / ManyParts, 1.0, MostPlanning));
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
void CutInRounds(Planner& planner, std::vector<Node>& nodes, int side, int parts, int threads,
                 double effort, std::uint64_t setup, std::uint64_t spent) {
  Rounds(planner, side, parts, threads, effort, setup, spent).Run(nodes);
}

} // namespace plan
