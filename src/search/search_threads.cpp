/*
 * Runs the helper threads of a parallel search and keeps their pool. A thread that holds the pool
 * through HoldSearchThreads grows or shrinks the pool to the requested count. StartHelpers copies
 * the root position and root moves into each helper and wakes it. Each helper deepens its own
 * iterations in HelperSearch until the shared stop, posting node and tablebase counts at each
 * HelperPoll. StopHelpers waits for every helper to go idle before the main thread reads
 * DeepestHelperResult and the counts; ReleaseSearchThreads then frees the pool.
 */
#include "search/search_threads.h"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include "board/position_copy.h"
#include "eval/eval_tables.h"
#include "platform/platform.h"
#include "search/busy_nodes.h"
#include "search/root_moves.h"
#include "search/search.h"
#include "search/search_flags.h"
#include "search/search_node.h"
#include "search/search_reports.h"
#include "search/time_control.h"

// Nodes between a helper's reports of its counts (and its looks at the end of the search).
constexpr uint64_t HelperReportInterval = 1024;

struct SearchThread {
  Position* pos;
  EvalTables* tables;
  WakeSignal* wake;
  WorkerThread* thread;
  int index;                       // 1.. (0 is the main thread)
  std::atomic<int32_t> quit{0};
  // 1 from StartHelpers until HelperSearch returns; StopHelpers waits on it going back to 0.
  std::atomic<int32_t> running{0};
  // Reported while searching.
  std::atomic<uint64_t> nodes{0};
  std::atomic<int32_t> tablebaseHits{0};
  // Set by the main thread before the wake-up, read by the helper.
  RootMove moves[MaxRootMoves + 1];
  int count;
  int rootScore;
  // Written by the helper, read by the main thread once the helper is back.
  HelperResult result;
};

// The helpers: changed only while the pool is held (by a search or a change of "Threads").
static SearchThread* Helpers[MaxSearchThreads];
static int HelperCount;
// Threads wanted including the main thread, so RequestedThreads 4 means helpers with index 1 to 3.
static std::atomic<int32_t> RequestedThreads{1};
static std::atomic_flag PoolHeld = ATOMIC_FLAG_INIT;

static void HelperSearch(SearchThread* t) {
  Position* pos = t->pos;
  PlyState* root = &pos->plies[0];
  RootMove* moves = t->moves;
  int previous = t->rootScore;
  // Half of the helpers start one iteration deeper, so the threads spread over two depths.
  for (int d = 1 + (t->index & 1); d < 100 && !SearchStopped(pos); ++d) {
    SetIterationLimits(pos, d);
    int best = -MateScore;
    Move bestMove = 0;
    // Root moves another thread is in wait for the end of the list.
    int waiting[MaxRootMoves], waitingCount = 0, waitingNext = 0;
    // Moves skipped as busy are searched after the list, in the order they were skipped; move 0 is
    // never deferred.
    for (int next = 0; next < t->count || waitingNext < waitingCount; ++next) {
      int i = next;
      if (next >= t->count) {
        i = waiting[waitingNext++];
      } else if (i > 0 && RootMoveBusy(pos, root, moves[i].move)) {
        waiting[waitingCount++] = i;
        continue;
      }
      const Move move = moves[i].move;
      int s;
      if (i == 0) {
        const bool ordinary = previous > -MateThreshold && previous < MateThreshold;
        // An aspiration window of 25 either side: previous 40 gives 15 to 65, and a result of 70
        // reaches high, so the move is searched again with the full window. A previous score in
        // the mate range skips the window.
        const int low = ordinary ? previous - 25 : -MateScore, high = ordinary ? previous + 25 : MateScore;
        s = SearchRootMove(pos, root, move, low, high, d - 1);
        if (!SearchStopped(pos) && (s <= low || s >= high)) s = SearchRootMove(pos, root, move, -MateScore, MateScore, d - 1);
      } else {
        // A null window at the best score so far; only a move that beats it is searched again to
        // learn its score.
        s = SearchRootMove(pos, root, move, best, best + 1, d - 1);
        if (!SearchStopped(pos) && s > best) s = SearchRootMove(pos, root, move, best, MateScore, d - 1);
      }
      // A stopped iteration is dropped: neither the order nor result takes its partial scores.
      if (SearchStopped(pos)) break;
      if (i == 0 || s > best) {
        best = s;
        bestMove = move;
      }
    }
    if (SearchStopped(pos)) break;
    // Moves the best move to the front and shifts the ones before it down one place, so the next
    // iteration's window and order start from it.
    for (int i = 0; i < t->count; ++i) {
      if (moves[i].move != bestMove) continue;
      const RootMove item = moves[i];
      for (int j = i; j > 0; --j) moves[j] = moves[j - 1];
      moves[0] = item;
      break;
    }
    previous = best;
    t->result = HelperResult{d, bestMove, best};
  }
  // The final counts, since the last HelperPoll may be up to HelperReportInterval nodes old.
  t->nodes.store(pos->nodeCount, std::memory_order_relaxed);
  t->tablebaseHits.store(pos->search.tablebaseHits, std::memory_order_relaxed);
}

static void HelperMain(void* argument) {
  SearchThread* t = static_cast<SearchThread*>(argument);
  for (;;) {
    WaitWakeSignal(t->wake);
    // quit is stored before the wake in EndHelper, so a wake meant to end the helper never starts
    // a search.
    if (t->quit.load(std::memory_order_acquire)) return;
    HelperSearch(t);
    // Release pairs with the acquire load in StopHelpers, so the result and counts written above
    // are visible to the main thread.
    t->running.store(0, std::memory_order_release);
  }
}

static void FreeHelper(SearchThread* t) {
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
  t->thread = nullptr;
  // The thread is started only when all three allocations succeeded; on any failure all that was
  // had is freed and null returned.
  if (t->pos && t->tables && t->wake) t->thread = StartWorkerThread(HelperMain, t);
  if (!t->thread) {
    FreeHelper(t);
    return nullptr;
  }
  // Set after the start, which is fine because HelperMain reads nothing of the position before its
  // first wake signal.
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
  // The thread count including the main thread, which may be below the request when a helper could
  // not be made.
  return HelperCount + 1;
}

static bool TryHoldPool() { return !PoolHeld.test_and_set(std::memory_order_acquire); }
static void ReleasePool() { PoolHeld.clear(std::memory_order_release); }

int SetSearchThreads(int count) {
  if (count < 1) count = 1;
  if (count > MaxSearchThreads) count = MaxSearchThreads;
  RequestedThreads.store(count, std::memory_order_relaxed);
  // While the pool is held elsewhere the request is only stored, and 0 is returned; the next
  // HoldSearchThreads applies it.
  if (!TryHoldPool()) return 0;
  const int running = ApplyRequestedThreads();
  ReleasePool();
  return running;
}

int SearchThreadCount() { return HelperCount + 1; }

void EndSearchThreads() {
  // Requesting one thread makes the hold end and free every helper.
  RequestedThreads.store(1, std::memory_order_relaxed);
  HoldSearchThreads();
  ReleaseSearchThreads();
}

void HoldSearchThreads() {
  while (!TryHoldPool()) YieldThread();
  const int asked = RequestedThreads.load(std::memory_order_relaxed);
  // The pool stays held on return; each call must be matched by ReleaseSearchThreads.
  if (asked == HelperCount + 1) return;
  const int running = ApplyRequestedThreads();
  if (running < asked) {
    char text[96];
    snprintf(text, sizeof text, "Threads: %d of %d search threads (memory is short)", running, asked);
    ReportNotice(text);
  }
}

void ReleaseSearchThreads() { ReleasePool(); }

void StartHelpers(const Position* pos, const RootRecord* record) {
  HelpersStopFlag.store(0, std::memory_order_relaxed);
  ShareBusyNodes(HelperCount > 0);
  for (int i = 0; i < HelperCount; ++i) {
    SearchThread* t = Helpers[i];
    Position* p = t->pos;
    CopySearchRoot(p, pos);
    memset(p->history, 0, sizeof p->history);
    memset(p->killers, 0, sizeof p->killers);
    p->nodeCount = 0;
    p->search = SearchScalars{};
    p->search.threadIndex = t->index;
    // The first HelperPoll comes after HelperReportInterval nodes.
    p->search.nextPollPoint = HelperReportInterval;
    PrepareMaterialHash(t->tables);
    t->tables->bounds = TablesOf(pos)->bounds;
    std::memcpy(t->moves, record->moves, sizeof t->moves);
    t->count = record->count;
    t->rootScore = record->score;
    t->result = HelperResult{0, 0, 0};
    t->nodes.store(0, std::memory_order_relaxed);
    t->tablebaseHits.store(0, std::memory_order_relaxed);
    // Set before the wake so that a StopHelpers following at once still waits for this helper.
    t->running.store(1, std::memory_order_relaxed);
    GiveWakeSignal(t->wake);
  }
}

void StopHelpers() {
  HelpersStopFlag.store(1, std::memory_order_relaxed);
  for (int i = 0; i < HelperCount; ++i)
    while (Helpers[i]->running.load(std::memory_order_acquire)) YieldThread();
  // Cleared only once every helper is idle, so the next search starts unstopped.
  HelpersStopFlag.store(0, std::memory_order_relaxed);
  ShareBusyNodes(false);
}

HelperResult DeepestHelperResult() {
  HelperResult deepest{0, 0, 0};
  for (int i = 0; i < HelperCount; ++i)
    if (Helpers[i]->result.depth > deepest.depth) deepest = Helpers[i]->result;
  return deepest;
}

uint64_t SearchNodeCount(const Position* pos) {
  uint64_t nodes = pos->nodeCount;
  // Only the main thread adds the helpers' counts, which are as old as each helper's last poll.
  if (pos->search.threadIndex == 0)
    for (int i = 0; i < HelperCount; ++i) nodes += Helpers[i]->nodes.load(std::memory_order_relaxed);
  return nodes;
}

int32_t SearchTablebaseHits(const Position* pos) {
  int32_t hits = pos->search.tablebaseHits;
  if (pos->search.threadIndex == 0)
    for (int i = 0; i < HelperCount; ++i) hits += Helpers[i]->tablebaseHits.load(std::memory_order_relaxed);
  return hits;
}

void HelperPoll(Position* pos) {
  // Helper index 1 is Helpers[0].
  SearchThread* t = Helpers[pos->search.threadIndex - 1];
  t->nodes.store(pos->nodeCount, std::memory_order_relaxed);
  t->tablebaseHits.store(pos->search.tablebaseHits, std::memory_order_relaxed);
  // The main thread stops a node-limited search at its next check; a helper that finds the
  // helpers' nodes alone past the limit ends at once, also when the main thread is slow to run.
  if (RootTime.nodeLimit > 0) {
    uint64_t helperNodes = 0;
    for (int i = 0; i < HelperCount; ++i) helperNodes += Helpers[i]->nodes.load(std::memory_order_relaxed);
    // Only the helpers' nodes are summed: with a limit of 100000 and helpers at 60000 and 45000
    // this helper aborts.
    if (helperNodes >= uint64_t(RootTime.nodeLimit)) pos->search.abort = 1;
  }
  pos->search.nextPollPoint = pos->nodeCount + HelperReportInterval;
}

void ClearHelperTables() {
  // Does nothing while the pool is held, as during a search.
  if (!TryHoldPool()) return;
  for (int i = 0; i < HelperCount; ++i) ClearEvalTableSet(Helpers[i]->tables);
  ReleasePool();
}
