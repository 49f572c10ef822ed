#include "search/threads/search_threads.h"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include "eval/eval_cache.h"
#include "eval/eval_tables.h"
#include "eval/material.h"
#include "platform/platform.h"
#include "search/search_control.h"
#include "search/search_reports.h"
#include "search/trans_table.h"
#include "search/threads/split_points.h"

// Nodes between a helper's reports of its counts (and its looks at the end of the search).
constexpr uint64_t HelperReportInterval = 1024;

struct SearchThread {
  Position* pos;  // its first copy of a node it joins
  EvalTables* tables;
  WakeSignal* wake;
  WorkerThread* thread;
  SplitWorker* worker;
  int index;  // 1.. (0 is the main thread)
  std::atomic<int32_t> quit{0};
  std::atomic<int32_t> running{0};
  // Reported while searching.
  std::atomic<uint64_t> nodes{0};
  std::atomic<int32_t> tablebaseHits{0};
};

// The helpers: changed only while the pool is held (by a search or a change of "Threads").
static SearchThread* Helpers[MaxSearchThreads];
static int HelperCount;
static std::atomic<int32_t> RequestedThreads{1};
static std::atomic_flag PoolHeld = ATOMIC_FLAG_INIT;
// The main thread's worker record and its position of the running search.
static SplitWorker* MainWorker;
static const Position* MainPosition;

static void PublishCounts(SearchThread* t) {
  const SearchCounts counts = JoinedCounts(t->worker);
  t->nodes.store(counts.nodes, std::memory_order_relaxed);
  t->tablebaseHits.store(counts.tablebaseHits, std::memory_order_relaxed);
  if (const uint32_t stores = TakeFreshStores(t->worker))
    HelperHashfullCount.fetch_add(stores, std::memory_order_relaxed);
}

static void HelperMain(void* argument) {
  SearchThread* t = static_cast<SearchThread*>(argument);
  for (;;) {
    WaitWakeSignal(t->wake);
    if (t->quit.load(std::memory_order_acquire)) return;
    ServeSplitPoints(t->worker, &HelpersStopFlag);
    PublishCounts(t);
    t->running.store(0, std::memory_order_release);
  }
}

static void FreeHelper(SearchThread* t) {
  FreeSplitWorker(t->worker);
  FreeWakeSignal(t->wake);
  DeleteEvalTables(t->tables);
  free(t->pos);
  delete t;
}

static SearchThread* NewHelper(int index) {
  SearchThread* t = new (std::nothrow) SearchThread;
  if (!t) return nullptr;
  t->index = index;
  t->pos = static_cast<Position*>(calloc(1, sizeof(Position)));
  t->tables = NewEvalTables();
  t->wake = NewWakeSignal();
  t->worker = NewSplitWorker(index, t->tables, t->pos);
  t->thread = nullptr;
  if (t->pos && t->tables && t->wake && t->worker) t->thread = StartWorkerThread(HelperMain, t);
  if (!t->thread) {
    FreeHelper(t);
    return nullptr;
  }
  t->pos->evalTables = t->tables;
  return t;
}

static void EndHelper(SearchThread* t) {
  t->quit.store(1, std::memory_order_release);
  GiveWakeSignal(t->wake);
  JoinWorkerThread(t->thread);
  FreeHelper(t);
}

// With the pool held: as many helpers as asked for, or as many as could be had.
static int ApplyRequestedThreads() {
  const int wanted = RequestedThreads.load(std::memory_order_relaxed) - 1;
  while (HelperCount > wanted) EndHelper(Helpers[--HelperCount]);
  while (HelperCount < wanted) {
    SearchThread* t = NewHelper(HelperCount + 1);
    if (!t) break;
    Helpers[HelperCount++] = t;
  }
  return HelperCount + 1;
}

static bool TryHoldPool() { return !PoolHeld.test_and_set(std::memory_order_acquire); }
static void ReleasePool() { PoolHeld.clear(std::memory_order_release); }

int SetSearchThreads(int count) {
  if (count < 1) count = 1;
  if (count > MaxSearchThreads) count = MaxSearchThreads;
  RequestedThreads.store(count, std::memory_order_relaxed);
  if (!TryHoldPool()) return 0;
  const int running = ApplyRequestedThreads();
  ReleasePool();
  return running;
}

int SearchThreadCount() { return HelperCount + 1; }

void EndSearchThreads() {
  RequestedThreads.store(1, std::memory_order_relaxed);
  HoldSearchThreads();
  FreeSplitWorker(MainWorker);
  MainWorker = nullptr;
  MainPosition = nullptr;
  ReleaseSearchThreads();
}

void HoldSearchThreads() {
  while (!TryHoldPool()) YieldThread();
  const int asked = RequestedThreads.load(std::memory_order_relaxed);
  if (asked == HelperCount + 1) return;
  const int running = ApplyRequestedThreads();
  if (running < asked) {
    char text[96];
    snprintf(text, sizeof text, "Threads: %d of %d search threads (memory is short)", running, asked);
    ReportNotice(text);
  }
}

void ReleaseSearchThreads() { ReleasePool(); }

void StartHelpers(const Position* pos) {
  HelpersStopFlag.store(0, std::memory_order_relaxed);
  if (!MainWorker) MainWorker = NewSplitWorker(0, pos->evalTables, nullptr);
  MainPosition = pos;
  SplitWorker* workers[MaxSearchThreads];
  int count = 0;
  if (MainWorker) {
    SetSplitWorkerTables(MainWorker, pos->evalTables);
    workers[count++] = MainWorker;
    for (int i = 0; i < HelperCount; ++i) workers[count++] = Helpers[i]->worker;
  }
  // Without the main thread's record nothing is shared, and the helpers sleep.
  SetSplitWorkers(workers, count);
  for (int i = 0; i < count - 1; ++i) {
    SearchThread* t = Helpers[i];
    PrepareMaterialHash(t->tables);
    t->tables->bounds = TablesOf(pos)->bounds;
    t->nodes.store(0, std::memory_order_relaxed);
    t->tablebaseHits.store(0, std::memory_order_relaxed);
    t->running.store(1, std::memory_order_relaxed);
    GiveWakeSignal(t->wake);
  }
}

void StopHelpers() {
  HelpersStopFlag.store(1, std::memory_order_relaxed);
  for (int i = 0; i < HelperCount; ++i)
    while (Helpers[i]->running.load(std::memory_order_acquire)) YieldThread();
  HelpersStopFlag.store(0, std::memory_order_relaxed);
}

// A helper's position counts for itself; the main thread's (or one of its copies) for the
// whole search: the main position, its joined copies and what the helpers reported.
static SearchCounts CountSearch(const Position* pos) {
  if (pos->search.threadIndex != 0) return SearchCounts{pos->nodeCount, pos->search.tablebaseHits};
  const bool joined = MainWorker && IsJoinedPosition(MainWorker, pos);
  const Position* main = joined ? MainPosition : pos;
  SearchCounts counts{main->nodeCount, main->search.tablebaseHits};
  if (MainWorker && (joined || pos == MainPosition)) {
    const SearchCounts copies = JoinedCounts(MainWorker);
    counts.nodes += copies.nodes;
    counts.tablebaseHits += copies.tablebaseHits;
  }
  for (int i = 0; i < HelperCount; ++i) {
    counts.nodes += Helpers[i]->nodes.load(std::memory_order_relaxed);
    counts.tablebaseHits += Helpers[i]->tablebaseHits.load(std::memory_order_relaxed);
  }
  return counts;
}

uint64_t SearchNodeCount(const Position* pos) { return CountSearch(pos).nodes; }
int32_t SearchTablebaseHits(const Position* pos) { return CountSearch(pos).tablebaseHits; }

void HelperPoll(Position* pos, int64_t nodeLimit) {
  SearchThread* t = Helpers[pos->search.threadIndex - 1];
  PublishCounts(t);
  // The main thread stops a node-limited search at its next check; a helper that finds the
  // helpers' nodes alone past the limit ends at once, also when the main thread is slow to run.
  if (nodeLimit > 0) {
    uint64_t helperNodes = 0;
    for (int i = 0; i < HelperCount; ++i) helperNodes += Helpers[i]->nodes.load(std::memory_order_relaxed);
    if (helperNodes >= uint64_t(nodeLimit)) pos->search.abort = 1;
  }
  pos->search.nextPollPoint = pos->nodeCount + HelperReportInterval;
}

void ClearHelperTables() {
  if (!TryHoldPool()) return;
  for (int i = 0; i < HelperCount; ++i) ClearEvalTableSet(Helpers[i]->tables);
  ReleasePool();
}
