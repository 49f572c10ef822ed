/*
 * Holds the flags shared by the search and the threads that stop or redirect it, and changes them
 * under ControlLock through ControlHold. A stop, ponder hit or next-best request, a session start
 * and a next-best restart each happen as one step.
 */
#include "search/search_flags.h"

std::atomic<int32_t> StopFlag{0};
std::atomic<SearchModeKind> SearchMode{SearchIdle};
std::atomic<int32_t> NextBestFlag{0};
std::atomic<int32_t> HelpersStopFlag{0};

// Guards the changes of the flags above that must not interleave; held for a few
// instructions only, never across a callback.
static std::atomic_flag ControlLock = ATOMIC_FLAG_INIT;

namespace {
// A spin lock: test_and_set with acquire loops until the flag was clear, and the destructor clears
// it with release, so the writes made in one hold are seen by the next.
struct ControlHold {
  ControlHold() {
    while (ControlLock.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~ControlHold() { ControlLock.clear(std::memory_order_release); }
};
}  // namespace

bool BeginSearchSession(SearchModeKind mode) {
  ControlHold hold;
  if (SearchMode.load(std::memory_order_relaxed) != SearchIdle) return false;
  StopFlag.store(0, std::memory_order_relaxed);
  NextBestFlag.store(0, std::memory_order_relaxed);
  SearchMode.store(mode, std::memory_order_relaxed);
  return true;
}

void EndSearchSession() {
  ControlHold hold;
  SearchMode.store(SearchIdle, std::memory_order_relaxed);
}

void RequestStop() {
  ControlHold hold;
  // Without this clear, a pending next-best request would make TakeNextBestRequest restart the
  // search the stop ended.
  NextBestFlag.store(0, std::memory_order_relaxed);
  StopFlag.store(1, std::memory_order_relaxed);
}

void RequestPonderHit() {
  ControlHold hold;
  if (SearchMode.load(std::memory_order_relaxed) == SearchPondering)
    SearchMode.store(SearchThinking, std::memory_order_relaxed);
}

void RequestNextBest() {
  ControlHold hold;
  NextBestFlag.store(1, std::memory_order_relaxed);
  // StopFlag makes the running search return; TakeNextBestRequest clears it again for the restart.
  StopFlag.store(1, std::memory_order_relaxed);
}

bool TakeNextBestRequest() {
  ControlHold hold;
  if (!NextBestFlag.load(std::memory_order_relaxed)) return false;
  NextBestFlag.store(0, std::memory_order_relaxed);
  StopFlag.store(0, std::memory_order_relaxed);
  return true;
}
