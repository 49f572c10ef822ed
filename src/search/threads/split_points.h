// Shared nodes: a search thread that has searched the first move of a deep node while another
// thread idles opens the node's other moves to every idle thread (a split point, as in the
// young-brothers-wait search). Each thread at a split point takes moves from one list and
// searches them on its own copy of the node; the best score, the window and a cut-off are
// shared. An idle thread joins the open split point with the most plies to go, also after
// the split (a late join); a thread whose own split point waits for others joins only below
// it meanwhile. With one thread nothing splits.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "board/position.h"
#include "base/types.h"
#include "search/search_node.h"
#include "search/search_params.h"

constexpr int MaxSplitMoves = 2 * MaxListEntries;
constexpr int MaxSplitsPerThread = 16;
// How many split points one thread may have joined at once (one copy of the position each).
constexpr int MaxJoinDepth = 4;
// The bytes of a position up to its move lists: the board part and the ply states.
constexpr size_t NodeCopyBytes = offsetof(Position, quietStack);

struct SplitPoint;
using SplitMoveSearch = void (*)(Position* pos, PlyState* node, SplitPoint* sp);

struct SplitPoint {
  SplitLink link;                            // its parent and its cut-off
  std::atomic_flag lock = ATOMIC_FLAG_INIT;  // guards next and the frame's alpha and best
  // Set when the split point opens, read-only while it is open.
  const Position* origin;  // the owner's position (the copy's pointers point into it)
  int ply;
  int depth;  // plies to go of the children
  bool reduceLate;
  int moveTotal;
  SplitMoveSearch search;
  std::atomic<int32_t> moveCount{0};
  Move moves[MaxSplitMoves];
  SearchScalars scalars;
  Move killers[MaxPly + 2][4];
  alignas(8) unsigned char node[NodeCopyBytes];  // the owner's position at the node
  NodeFrame frame;                               // the owner's frame; alpha, bestScore and bestMove are shared
  std::atomic<int32_t> next{0};
  std::atomic<int32_t> legalCount{0};
  std::atomic<int32_t> workers{0};  // threads searching its moves, the owner included
  std::atomic<int32_t> open{0};     // joinable: set while the owner's record holds it
};

struct SplitWorker;

// The worker record of the thread with `index` (0: the main thread), created once per thread;
// `tables` are the thread's evaluation tables, `first` its position for the first node it
// joins (null: one is allocated when needed).
SplitWorker* NewSplitWorker(int index, EvalTables* tables, Position* first);
void FreeSplitWorker(SplitWorker* worker);
// The workers of the coming search, by thread index (the main thread's first).
void SetSplitWorkers(SplitWorker* const* workers, int count);
// The evaluation tables a worker's copies use (the main thread's may change between searches).
void SetSplitWorkerTables(SplitWorker* worker, EvalTables* tables);
// True when `pos` is one of the worker's copies.
bool IsJoinedPosition(const SplitWorker* worker, const Position* pos);
// What a search has counted: its nodes and tablebase hits.
struct SearchCounts {
  uint64_t nodes;
  int32_t tablebaseHits;
};
// Counts of a worker's copies, to be summed into the search's counts.
SearchCounts JoinedCounts(const SplitWorker* worker);
// The stores into fresh table slots its copies counted since the last call, which clears them.
uint32_t TakeFreshStores(SplitWorker* worker);

// True when some thread waits for work, so a split would be taken up.
bool SplitWorkerIdle();

// A split point at `node` of the thread of `pos`, its copy of the node taken; the caller fills
// the moves (and the frame) and opens it. Null when the thread has no record left.
SplitPoint* PrepareSplit(Position* pos, PlyState* node, int childDepth, SplitMoveSearch search);
// From now on idle threads may join; `pos` searches below the split point.
void OpenSplit(Position* pos, SplitPoint* sp);
// The thread of `pos` is done with the moves: it waits (joining split points below meanwhile)
// until every other thread has left, and closes the split point.
void CloseSplit(Position* pos, SplitPoint* sp);
// A thread takes the next move of a split point: its index, or -1 when none is left; `view`
// (when given) gets the shared alpha and best score of that moment.
int TakeSplitMove(SplitPoint* sp, NodeFrame* view);
// The owner's frame as the threads see it now.
NodeFrame SplitFrame(SplitPoint* sp);
// A thread's score for a move that beat the best score it saw: the better one is kept, and a
// score at beta cuts the split point off.
void OfferSplitScore(SplitPoint* sp, Move move, int score);
// A helper thread serves split points until `stop` is set.
void ServeSplitPoints(SplitWorker* worker, const std::atomic<int32_t>* stop);
