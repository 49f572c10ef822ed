#include "board/position_copy.h"
#include <cstddef>
#include <cstring>

template <typename T>
static T* Moved(T* p, const Position* from, Position* to) {
  const char* base = reinterpret_cast<const char*>(from);
  const char* at = reinterpret_cast<const char*>(p);
  if (!p || at < base || at >= base + sizeof(Position)) return p;
  return reinterpret_cast<T*>(reinterpret_cast<char*>(to) + (at - base));
}

void CopySearchRoot(Position* to, const Position* from) {
  std::memcpy(static_cast<void*>(to), from, offsetof(Position, plies));
  std::memcpy(static_cast<void*>(to->plies), from->plies, sizeof from->plies);
  to->keyPtr = Moved(from->keyPtr, from, to);
  for (PlyState& ply : to->plies) {
    ply.irreversible = Moved(ply.irreversible, from, to);
    ply.quietBase = Moved(ply.quietBase, from, to);
    ply.tacticalBase = Moved(ply.tacticalBase, from, to);
    ply.quietCursor = Moved(ply.quietCursor, from, to);
    ply.tacticalCursor = Moved(ply.tacticalCursor, from, to);
  }
  const PlyState* root = &from->plies[0];
  if (root->quietCursor >= from->quietStack && root->quietCursor <= from->quietStack + QuietStackSize)
    std::memcpy(to->quietStack, from->quietStack, size_t(root->quietCursor - from->quietStack) * sizeof(MoveEntry));
  if (root->tacticalCursor >= from->tacticalStack && root->tacticalCursor <= from->tacticalStack + TacticalStackSize)
    std::memcpy(to->tacticalStack, from->tacticalStack,
                size_t(root->tacticalCursor - from->tacticalStack) * sizeof(MoveEntry));
}
