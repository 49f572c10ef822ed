/*
 * Saves a search node as a raw byte prefix of Position, up to and including plies[ply], and
 * restores it into another Position. On restore, pointers that pointed into the saved one are
 * rebased. Saving and restoring must use the same ply, and origin must be the Position the bytes
 * came from.
 */
#include "board/position_copy.h"
#include <cstddef>
#include <cstring>

template <typename T>
static T* Moved(T* p, const Position* from, Position* to) {
  // A pointer inside origin keeps its offset and is rebased onto to; for example a pointer 100
  // bytes into origin becomes to + 100. Null and outside pointers come back unchanged.
  const char* base = reinterpret_cast<const char*>(from);
  const char* at = reinterpret_cast<const char*>(p);
  if (!p || at < base || at >= base + sizeof(Position)) return p;
  return reinterpret_cast<T*>(reinterpret_cast<char*>(to) + (at - base));
}

// This covers every field before plies plus ply + 1 states, so ply 0 copies the root state only.
size_t NodeCopySize(int ply) { return offsetof(Position, plies) + size_t(ply + 1) * sizeof(PlyState); }

void SaveSearchNode(unsigned char* bytes, const Position* from, int ply) { std::memcpy(bytes, from, NodeCopySize(ply)); }

void RestoreSearchNode(Position* to, const unsigned char* bytes, const Position* origin, int ply) {
  std::memcpy(static_cast<void*>(to), bytes, NodeCopySize(ply));
  to->keyPtr = Moved(to->keyPtr, origin, to);
  for (int i = 0; i <= ply; ++i) {
    PlyState& state = to->plies[i];
    state.irreversible = Moved(state.irreversible, origin, to);
    state.quietBase = Moved(state.quietBase, origin, to);
    state.tacticalBase = Moved(state.tacticalBase, origin, to);
    state.quietCursor = Moved(state.quietCursor, origin, to);
    state.tacticalCursor = Moved(state.tacticalCursor, origin, to);
  }
  // The later ply states keep only what the root set once: their side and ply.
  for (int i = ply + 1; i < PlyStackSize; ++i) {
    // Sides alternate from the restored ply: if ply 3 has side 1, then ply 4 gets side 0 and ply 5
    // gets side 1.
    to->plies[i].side = int8_t(to->plies[ply].side ^ ((i - ply) & 1));
    to->plies[i].ply = uint8_t(i);
  }
}
