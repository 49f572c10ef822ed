// Flags shared between the searching thread and the threads that stop or redirect it.
//
// A search session runs from BeginSearchSession to EndSearchSession: for a host's
// KestraneAnalyse, from its first step (before the game's moves are replayed) to its last
// next-best search; for a "go", around the one search. Stop, ponder hit and next-best requests
// change the flags under one short lock that the session's start and the restart of a
// next-best search also take, so a request sent at any moment of a session takes effect.
#pragma once
#include <atomic>
#include <cstdint>

enum SearchModeKind : int32_t { SearchIdle = 0, SearchThinking = 1, SearchPondering = 2 };

extern std::atomic<int32_t> StopFlag;           // the search returns at its next check
extern std::atomic<SearchModeKind> SearchMode;  // read by the search; written through the functions below
// Set by the host to ask for the next-best move; a stop command clears it.
extern std::atomic<int32_t> NextBestFlag;
// Set by the main search thread once its search is over: the helper threads end theirs at
// their next node. Cleared once every helper is back.
extern std::atomic<int32_t> HelpersStopFlag;

// Starts a session in `mode` (thinking or pondering) when the engine is idle: the stop flag
// of an earlier request is cleared. False when a session is already running.
bool BeginSearchSession(SearchModeKind mode);
void EndSearchSession();
// "stop": ends the running search at its next check, and any next-best restart.
void RequestStop();
// "ponderhit": a pondering session turns into a thinking one.
void RequestPonderHit();
// The host's next-best request: the running search stops and its caller restarts it.
void RequestNextBest();
// True when a next-best request is pending and no stop came after it: the request is taken
// and the stop flag cleared for the restarted search, in one step.
bool TakeNextBestRequest();

inline bool SearchSessionRunning() { return SearchMode.load(std::memory_order_relaxed) != SearchIdle; }
