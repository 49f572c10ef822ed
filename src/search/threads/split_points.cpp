#include "search/threads/split_points.h"
#include <cstdlib>
#include <cstring>
#include <new>
#include "board/position.h"
#include "platform/platform.h"
#include "search/move_picker.h"

// Nodes between a joined copy's reports of its counts (and its looks at the clock or the end).
constexpr uint64_t JoinedPollInterval = 1024;
// Spins an idle thread waits after a look for work that found none it may join.
constexpr int LookBackoff = 64;
// Spins an idle thread waits before it starts yielding the processor.
constexpr int IdleSpinLimit = 4096;

struct SplitWorker {
  int index = 0;
  EvalTables* tables = nullptr;
  Position* pool[MaxJoinDepth] = {};
  bool poolOwned[MaxJoinDepth] = {};
  int poolUsed = 0;
  // The worker's open split points, innermost last; changed under SplitLock.
  std::atomic<int32_t> splitsUsed{0};
  SplitPoint splits[MaxSplitsPerThread];
};

// Guards the opening, joining and closing of split points.
static std::atomic_flag SplitLock = ATOMIC_FLAG_INIT;
static std::atomic<int32_t> IdleCount{0};
// The workers of the running search, by thread index: set by the main thread before it wakes
// the helpers.
static SplitWorker* Active[256];
static int ActiveCount;

SplitWorker* NewSplitWorker(int index, EvalTables* tables, Position* first) {
  SplitWorker* w = new (std::nothrow) SplitWorker;
  if (!w) return nullptr;
  w->index = index;
  w->tables = tables;
  w->pool[0] = first;
  return w;
}

void FreeSplitWorker(SplitWorker* w) {
  if (!w) return;
  for (int i = 0; i < MaxJoinDepth; ++i)
    if (w->poolOwned[i]) free(w->pool[i]);
  delete w;
}

void SetSplitWorkers(SplitWorker* const* workers, int count) {
  ActiveCount = count;
  IdleCount.store(0, std::memory_order_relaxed);
  for (int i = 0; i < count; ++i) {
    SplitWorker* w = workers[i];
    Active[i] = w;
    w->poolUsed = 0;
    w->splitsUsed.store(0, std::memory_order_relaxed);
    for (Position* p : w->pool) {
      if (!p) continue;
      p->nodeCount = 0;
      p->freshStores = 0;
      p->search.tablebaseHits = 0;
      memset(p->history, 0, sizeof p->history);
    }
  }
}

void SetSplitWorkerTables(SplitWorker* w, EvalTables* tables) {
  w->tables = tables;
  for (Position* p : w->pool)
    if (p) p->evalTables = tables;
}

bool IsJoinedPosition(const SplitWorker* w, const Position* pos) {
  for (const Position* p : w->pool)
    if (p == pos) return true;
  return false;
}

SearchCounts JoinedCounts(const SplitWorker* w) {
  SearchCounts counts{0, 0};
  for (const Position* p : w->pool) {
    if (!p) continue;
    counts.nodes += p->nodeCount;
    counts.tablebaseHits += p->search.tablebaseHits;
  }
  return counts;
}

uint32_t TakeFreshStores(SplitWorker* w) {
  uint32_t stores = 0;
  for (Position* p : w->pool) {
    if (!p) continue;
    stores += p->freshStores;
    p->freshStores = 0;
  }
  return stores;
}

bool SplitWorkerIdle() { return IdleCount.load(std::memory_order_relaxed) > 0; }

// A copy of the position free for the next split point the worker joins (allocated on first need).
static bool HasJoinRoom(SplitWorker* w) {
  if (w->poolUsed >= MaxJoinDepth) return false;
  if (w->pool[w->poolUsed]) return true;
  Position* p = static_cast<Position*>(calloc(1, sizeof(Position)));
  if (!p) return false;
  p->evalTables = w->tables;
  w->pool[w->poolUsed] = p;
  w->poolOwned[w->poolUsed] = true;
  return true;
}

static bool HasMovesLeft(const SplitPoint* sp) {
  return sp->open.load(std::memory_order_acquire) && !sp->link.cutoff.load(std::memory_order_relaxed) &&
         sp->next.load(std::memory_order_relaxed) < sp->moveCount.load(std::memory_order_relaxed);
}

// A look without the lock: some open split point of another thread still has moves to give.
static bool OthersHaveMoves(const SplitWorker* self) {
  for (int i = 0; i < ActiveCount; ++i) {
    const SplitWorker* o = Active[i];
    if (o == self) continue;
    const int used = o->splitsUsed.load(std::memory_order_acquire);
    for (int k = 0; k < used; ++k)
      if (HasMovesLeft(&o->splits[k])) return true;
  }
  return false;
}

static bool InChain(const SplitPoint* sp, const SplitPoint* target) {
  for (const SplitLink* link = &sp->link; link; link = link->parent)
    if (link == &target->link) return true;
  return false;
}

// Under the lock: the split point with moves left and the most plies to go that the worker may
// join (below `waitFor` when it waits for its own), counted in; null when there is none.
static SplitPoint* TakeJoinableSplit(const SplitWorker* self, const SplitPoint* waitFor) {
  SpinHold hold(&SplitLock);
  SplitPoint* best = nullptr;
  for (int i = 0; i < ActiveCount; ++i) {
    SplitWorker* o = Active[i];
    if (o == self) continue;
    const int used = o->splitsUsed.load(std::memory_order_relaxed);
    for (int k = 0; k < used; ++k) {
      SplitPoint* sp = &o->splits[k];
      if (!HasMovesLeft(sp) || (waitFor && !InChain(sp, waitFor))) continue;
      if (!best || sp->depth > best->depth) best = sp;
    }
  }
  if (best) best->workers.fetch_add(1, std::memory_order_relaxed);
  return best;
}

static void JoinSplit(SplitWorker* w, SplitPoint* sp) {
  Position* p = w->pool[w->poolUsed++];
  const int ply = sp->ply;
  RestoreSearchNode(p, sp->node, sp->origin, ply);
  memcpy(p->killers[ply], sp->killers[ply], sizeof(p->killers[0]) * size_t(MaxPly + 2 - ply));
  SearchScalars& s = p->search;
  const int32_t hits = s.tablebaseHits;
  s = sp->scalars;
  s.tablebaseHits = hits;
  s.threadIndex = w->index;
  s.abort = 0;
  s.split = &sp->link;
  s.nextPollPoint = p->nodeCount + JoinedPollInterval;
  sp->search(p, &p->plies[ply], sp);
  w->poolUsed--;
  sp->workers.fetch_sub(1, std::memory_order_release);
}

// Idles until `stop` is set (a helper between split points) or the last other thread leaves
// `waitFor` (an owner), joining whatever split point it may meanwhile. An owner closes its
// split point on the way out.
static void ServeUntil(SplitWorker* w, SplitPoint* waitFor, const std::atomic<int32_t>* stop) {
  IdleCount.fetch_add(1, std::memory_order_relaxed);
  int backoff = 0, idleSpins = 0;
  for (;;) {
    if (waitFor ? waitFor->workers.load(std::memory_order_acquire) == 0 : stop->load(std::memory_order_relaxed) != 0) {
      if (!waitFor) break;
      SpinHold hold(&SplitLock);
      if (waitFor->workers.load(std::memory_order_acquire) == 0) {
        waitFor->open.store(0, std::memory_order_relaxed);
        w->splitsUsed.fetch_sub(1, std::memory_order_relaxed);
        break;
      }
      continue;
    }
    // A short wait spins; a long one lets other threads have the processor (more search
    // threads than processors, or an opponent on the same machine).
    if (++idleSpins < IdleSpinLimit) CpuRelax();
    else YieldThread();
    if (backoff > 0) {
      --backoff;
      continue;
    }
    if (!OthersHaveMoves(w) || !HasJoinRoom(w)) continue;
    SplitPoint* job = TakeJoinableSplit(w, waitFor);
    if (!job) {
      backoff = LookBackoff;
      continue;
    }
    IdleCount.fetch_sub(1, std::memory_order_relaxed);
    JoinSplit(w, job);
    IdleCount.fetch_add(1, std::memory_order_relaxed);
    idleSpins = 0;
  }
  IdleCount.fetch_sub(1, std::memory_order_relaxed);
}

void ServeSplitPoints(SplitWorker* w, const std::atomic<int32_t>* stop) { ServeUntil(w, nullptr, stop); }

SplitPoint* PrepareSplit(Position* pos, PlyState* node, int childDepth, SplitMoveSearch search) {
  if (pos->search.threadIndex >= ActiveCount) return nullptr;
  SplitWorker* w = Active[pos->search.threadIndex];
  const int used = w->splitsUsed.load(std::memory_order_relaxed);
  if (used >= MaxSplitsPerThread) return nullptr;
  SplitPoint* sp = &w->splits[used];
  const int ply = node->ply;
  sp->link.parent = pos->search.split;
  sp->origin = pos;
  sp->ply = ply;
  sp->depth = childDepth;
  sp->search = search;
  sp->reduceLate = false;
  sp->moveTotal = 0;
  sp->scalars = pos->search;
  memcpy(sp->killers[ply], pos->killers[ply], sizeof(pos->killers[0]) * size_t(MaxPly + 2 - ply));
  SaveSearchNode(sp->node, pos, ply);
  sp->moveCount.store(0, std::memory_order_relaxed);
  sp->next.store(0, std::memory_order_relaxed);
  sp->legalCount.store(node->legalCount, std::memory_order_relaxed);
  sp->link.cutoff.store(0, std::memory_order_relaxed);
  sp->workers.store(1, std::memory_order_relaxed);
  return sp;
}

void OpenSplit(Position* pos, SplitPoint* sp) {
  SplitWorker* w = Active[pos->search.threadIndex];
  {
    SpinHold hold(&SplitLock);
    sp->open.store(1, std::memory_order_release);
    w->splitsUsed.store(int32_t(sp - w->splits) + 1, std::memory_order_release);
  }
  pos->search.split = &sp->link;
}

void CloseSplit(Position* pos, SplitPoint* sp) {
  pos->search.split = sp->link.parent;
  sp->workers.fetch_sub(1, std::memory_order_release);
  ServeUntil(Active[pos->search.threadIndex], sp, nullptr);
}

int TakeSplitMove(SplitPoint* sp, NodeFrame* view) {
  SpinHold hold(&sp->lock);
  const int next = sp->next.load(std::memory_order_relaxed);
  if (next >= sp->moveCount.load(std::memory_order_relaxed)) return -1;
  sp->next.store(next + 1, std::memory_order_relaxed);
  if (view) {
    view->alpha = sp->frame.alpha;
    view->bestScore = sp->frame.bestScore;
  }
  return next;
}

NodeFrame SplitFrame(SplitPoint* sp) {
  SpinHold hold(&sp->lock);
  return sp->frame;
}

void OfferSplitScore(SplitPoint* sp, Move move, int score) {
  SpinHold hold(&sp->lock);
  NodeFrame& shared = sp->frame;
  if (score <= shared.bestScore) return;
  shared.bestScore = score;
  shared.bestMove = move;
  if (score > shared.alpha) shared.alpha = score;
  if (score >= shared.beta) sp->link.cutoff.store(1, std::memory_order_relaxed);
}
