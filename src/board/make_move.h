// Incremental make and unmake with attack tables, keys and the next ply state.
#pragma once
#include <cstdint>
#include "board/position.h"

// Makes ps->move into the next ply state (ps + 1) and returns it; null, with the position
// unchanged, when the move leaves the mover's king attacked, castles out of, through or
// into an attacked square or over a piece, or promotes a piece whose slots are full.
// The next ply state's side and ply are not written: SetupRootPly fills them once.
PlyState* MakeMove(Position* pos, PlyState* ps);
// Whether the side may castle on that wing now, rights aside: king and rook at home, the
// squares they cross or reach empty, the king's start, path and target not attacked, and the
// king not exposed on its target by the rook leaving.
bool CastlingIsOpen(const Position* pos, int side, int wingIndex);
// Undoes ps->move; once for every successful MakeMove, in reverse order.
void UnmakeMove(Position* pos, PlyState* ps);

// The attack tables derived from the board and the piece lists, as every make keeps them.
void BuildAttackTables(Position* pos);

// The invariant checker of the search position and its current ply state.
// 1 when board, piece lists, entries, slots, counts, undo stack and both attack tables agree
// (attacker order within a cell aside), the keys and pawn keys equal a recomputation, and
// material, signatures, phase counts, men count and the in-check bit equal a recount.
// It rebuilds everything: debug and sanitizer builds assert it after every make and unmake
// and at every search node (KESTRANE_ASSERT), release builds never call it.
int PositionIsOk(const Position* pos, const PlyState* ps);
