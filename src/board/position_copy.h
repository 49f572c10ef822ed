// A copy of a search position's root for another search context.
#pragma once
#include "board/position.h"

// Copies the board, lists, attack tables, key history and ply stack of `from` into `to`, with
// every pointer into `from` moved to the same place in `to`, and the move lists of the root
// ply. The search tables (history, killers), counters and the evaluation tables of `to` are
// left as they are.
void CopySearchRoot(Position* to, const Position* from);
