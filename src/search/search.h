// The main alpha-beta search and the quiescence search below its horizon.
#pragma once
#include <atomic>
#include <cstdint>
#include "board/position.h"
#include "eval/root_tables.h"

int Search(Position* pos, PlyState* node, int alpha, int beta, int depth, int allowNull, int extensionCount);
// Captures, promotions, evasions and some checks below the horizon (qdepth 0 and less).
int Quiesce(Position* pos, PlyState* node, int alpha, int beta, int qdepth);

// Search of the child after `move` from the node, with the window (alpha, beta) and depth
// from the node's view; returns the score from the node's view. The move must be made.
inline int SearchChild(Position* pos, PlyState* child, int alpha, int beta, int depth, int extensionCount) {
  return -Search(pos, child, -beta, -alpha, depth, NullMoveSwitch, extensionCount);
}

// The moves of a split point in the tree (search/threads/split_points.h), searched by one of its
// threads on its copy of the node.
struct SplitPoint;
void SearchSplitMoves(Position* pos, PlyState* node, SplitPoint* sp);
