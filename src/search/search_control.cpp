/*
 * Changes the search flags only while ControlLock is held through a SpinHold, so a stop, ponder
 * hit or next-best request cannot land between the steps of starting a session or taking a
 * next-best request. The loads and stores inside are relaxed.
 */
#include "search/search_control.h"
#include "platform/platform.h"

std::atomic<int32_t> StopFlag{0};
std::atomic<SearchModeKind> SearchMode{SearchIdle};
std::atomic<int32_t> NextBestFlag{0};
std::atomic<int32_t> HelpersStopFlag{0};

// Guards the changes of the flags above that must not interleave; held for a few
// instructions only, never across a callback.
static std::atomic_flag ControlLock = ATOMIC_FLAG_INIT;

bool BeginSearchSession(SearchModeKind mode) {
  SpinHold hold(&ControlLock);
  // A running session makes this fail; otherwise the flags left by an earlier stop or next-best
  // request are cleared before the mode is set.
  if (SearchMode.load(std::memory_order_relaxed) != SearchIdle) return false;
  StopFlag.store(0, std::memory_order_relaxed);
  NextBestFlag.store(0, std::memory_order_relaxed);
  SearchMode.store(mode, std::memory_order_relaxed);
  return true;
}

void EndSearchSession() {
  SpinHold hold(&ControlLock);
  SearchMode.store(SearchIdle, std::memory_order_relaxed);
}

void RequestStop() {
  SpinHold hold(&ControlLock);
  // Clearing NextBestFlag keeps a later TakeNextBestRequest from restarting the stopped search.
  NextBestFlag.store(0, std::memory_order_relaxed);
  StopFlag.store(1, std::memory_order_relaxed);
}

void RequestPonderHit() {
  SpinHold hold(&ControlLock);
  if (SearchMode.load(std::memory_order_relaxed) == SearchPondering)
    SearchMode.store(SearchThinking, std::memory_order_relaxed);
}

void RequestNextBest() {
  SpinHold hold(&ControlLock);
  NextBestFlag.store(1, std::memory_order_relaxed);
  StopFlag.store(1, std::memory_order_relaxed);
}

bool TakeNextBestRequest() {
  SpinHold hold(&ControlLock);
  if (!NextBestFlag.load(std::memory_order_relaxed)) return false;
  NextBestFlag.store(0, std::memory_order_relaxed);
  // Both are cleared in one hold, so a stop sent afterwards sets StopFlag again and is not lost.
  StopFlag.store(0, std::memory_order_relaxed);
  return true;
}
