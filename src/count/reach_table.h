// Completions of a prefix near the maximum, where the dense transfer's states do not fit.
#pragma once

#include <atomic>
#include <memory>

#include "count/completion_table.h"
#include "rules/case.h"

// The completions of every prefix for kinds that attack only cells a few rows away, from a
// transfer that keeps only the states within reach of the target (few, near the maximum); the
// rows a step reaches may take up to 64 cells. Nothing where it would keep too many to build in
// about a second, where a count passes 128 bits, or once stop is set.
std::shared_ptr<const RowCompletions::Table> ReachCompletions(const Case& puzzle,
                                                              const std::atomic<bool>* stop);
