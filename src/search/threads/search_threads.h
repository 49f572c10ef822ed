// The helper threads of a search: threads beside the main search thread that search the moves
// of its split points (search/threads/split_points.h) on their own copies of the nodes and their own
// evaluation tables, sharing the transposition table and the evaluation cache. They are
// created when the "Threads" option changes, never per search, and woken for every root
// search; the main thread alone reports, keeps the clock, learns and decides the move.
#pragma once
#include <cstdint>
#include "board/position.h"
#include "base/types.h"

constexpr int MaxSearchThreads = 256;

// "Threads": the number of search threads asked for, the main one included (1..256). Taken at
// once when no search runs (the return value: the threads now searching, fewer than asked when
// memory or the system refused more), else at the start of the next search (the return value
// is 0).
int SetSearchThreads(int count);
// Threads that search now, the main one included.
int SearchThreadCount();
// Every helper ends (the engine's shutdown).
void EndSearchThreads();

// The main search thread holds the helpers from its set-up to its end: a pending change of
// "Threads" is taken first (its result, when fewer threads than asked, goes to the notice
// report). Nothing changes the helpers while they are held.
void HoldSearchThreads();
void ReleaseSearchThreads();

// Wakes the helpers for the search of `pos` (the main thread's position, its root prepared):
// they idle until a thread of the search opens a split point, and join it.
void StartHelpers(const Position* pos);
// Ends the helpers' search and waits until every one is back.
void StopHelpers();

// Nodes and tablebase hits of the search `pos` is the main position of: its own and the ones
// its helpers have reported (every few thousand nodes, and at their end).
uint64_t SearchNodeCount(const Position* pos);
int32_t SearchTablebaseHits(const Position* pos);
// A helper's clock check: it reports its counts and learns whether the search is over (the
// helpers' nodes alone past a node limit, when there is one, end it).
void HelperPoll(Position* pos, int64_t nodeLimit);
// Clears the helpers' evaluation tables (when no search runs).
void ClearHelperTables();
