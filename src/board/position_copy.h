// A copy of a search position at a node for another search context.
#pragma once
#include <cstddef>
#include "board/position.h"

// A copy of a search position at a node, for another search context to go on from: the board,
// lists, attack tables, key history and the ply states from the root to `ply`, saved as bytes
// (NodeCopySize(ply) of them) and restored with every pointer moved from `origin` (the saved
// position) into `to`. The move lists stay behind.
size_t NodeCopySize(int ply);
void SaveSearchNode(unsigned char* bytes, const Position* from, int ply);
void RestoreSearchNode(Position* to, const unsigned char* bytes, const Position* origin, int ply);
