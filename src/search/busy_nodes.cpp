#include "search/busy_nodes.h"
#include <atomic>

constexpr uint32_t BusySlots = 1u << 16;

// A slot holds the second key of a node being searched (with its low bit set, so no mark is
// zero), at the index of its first key. Two threads may race for a slot: a lost mark only
// means a move is searched at once instead of later.
static std::atomic<uint32_t> BusyKeys[BusySlots];
static std::atomic<int32_t> Shared{0};

void ShareBusyNodes(bool shared) { Shared.store(shared ? 1 : 0, std::memory_order_relaxed); }
bool BusyNodesShared() { return Shared.load(std::memory_order_relaxed) != 0; }

static std::atomic<uint32_t>& SlotOf(BusyKey node) { return BusyKeys[node.key1 & (BusySlots - 1)]; }
static uint32_t MarkOf(BusyKey node) { return node.key2 | 1u; }

bool NodeBusy(BusyKey node) { return SlotOf(node).load(std::memory_order_relaxed) == MarkOf(node); }
void MarkNodeBusy(BusyKey node) { SlotOf(node).store(MarkOf(node), std::memory_order_relaxed); }

void ClearNodeBusy(BusyKey node) {
  uint32_t mark = MarkOf(node);
  SlotOf(node).compare_exchange_strong(mark, 0, std::memory_order_relaxed);
}
