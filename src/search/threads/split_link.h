// The chain of split points a search context searches moves below (search/threads/split_points.h):
// a cut-off at any of them ends that context's work under it.
#pragma once
#include <atomic>
#include <cstdint>

struct SplitLink {
  const SplitLink* parent = nullptr;  // the split point its owner searched moves of when it split
  std::atomic<int32_t> cutoff{0};
};

// True when a cut-off ended the split point or one it is nested in.
inline bool SplitCutOff(const SplitLink* link) {
  for (; link; link = link->parent)
    if (link->cutoff.load(std::memory_order_relaxed)) return true;
  return false;
}
