// The main alpha-beta search, with the globals the root sets.
#pragma once
#include <atomic>
#include <cstdint>
#include "board/position.h"

int Search(Position* pos, PlyState* node, int alpha, int beta, int depth, int allowNull, int extensionCount);

// The moves of a split point in the tree (search/threads/split_points.h), searched by one of its
// threads on its copy of the node.
struct SplitPoint;
void SearchSplitMoves(Position* pos, PlyState* node, SplitPoint* sp);

// History counters stay below this, far from the killer scores and the list end marker.
constexpr int32_t HistoryCap = 0x40000000;
// Adds to the side's history counter of the move's squares, saturating at +-HistoryCap.
void AddHistory(Position* pos, int side, Move move, int32_t amount);
