// The nodes the search threads are in. With helper threads, a thread that meets a later move
// whose position another thread is searching leaves that move for the end of its list: by then
// the other thread's result is often in the transposition table (work shared as in ABDADA).
// With one thread nothing is marked and no move waits.
#pragma once
#include <cstdint>
#include "board/position.h"

// Moves of nodes at least this deep are marked, and may wait.
constexpr int BusyNodeMinDepth = 3;

// Set by the main thread around the helpers' search; read by every search thread.
void ShareBusyNodes(bool shared);
bool BusyNodesShared();
// True when the moves of a node with `depth` plies to go are marked, and may wait.
inline bool MarksNodesAtDepth(int depth) { return depth >= BusyNodeMinDepth && BusyNodesShared(); }

// A node by its two position keys.
struct BusyKey {
  uint32_t key1, key2;
};
inline BusyKey BusyKeyOf(const PlyState* node) { return BusyKey{node->key1, node->key2}; }

bool NodeBusy(BusyKey node);
void MarkNodeBusy(BusyKey node);
void ClearNodeBusy(BusyKey node);
