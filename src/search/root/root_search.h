// Iterative deepening over the root moves.
#pragma once
#include <cstdint>
#include "base/types.h"
#include "search/root/root_moves.h"  // the root's state, RootInfo
#include "search/search_request.h"

struct Position;
struct PlyState;

// Searches the search position as the request asks, within the running search session (the
// session's stop flag is left as the requests to stop made it); returns the best move and
// stores the expected reply (0 when none) in *ponderMove.
Move SearchRoot(Position* pos, const SearchRequest& request, Move* ponderMove);

// The deepest ply a search of this iteration depth may reach, from the "Selectivity" option.
int MaxPlyForDepth(int depth);
// The limits of an iteration of this depth in the search context of `pos`.
void SetIterationLimits(Position* pos, int depth);
