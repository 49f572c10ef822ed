// The generator's moves: attacks, legal successors and quiet predecessors of a position.
#pragma once
#include <cstdint>

#include "tbgen/generate_position.h"

constexpr int GenMaxMoves = 192;  // successors or predecessors of one position

// Legal successors, and the positions (legal, side to move the mover) from which a
// non-capturing, non-promoting move leads here, ep-variants included, with the man that
// moved into each.
int GenSuccessors(const GenPos* pos, GenPos out[GenMaxMoves]);
int GenPredecessors(const GenPos* pos, GenPos out[GenMaxMoves], int8_t movedMan[GenMaxMoves]);
bool GenInCheck(const GenPos* pos);
// The position behind a number; 0 when the number stands for no legal position.
int GenDecode(const GenMaterial* mat, int side, uint64_t index, GenPos* out);
// The king of `color` is not attacked by the other side.
bool GenKingIsSafe(const GenPos* pos, int color);

// Whether a man of `kind` (TbPawn..TbQueen or GenKing) and `color` on `from` attacks
// `target` with the squares of `occ` occupied (White pawns take upwards). The one attack
// rule of the generator and of the legality of table positions.
bool GenAttacks(int kind, int color, int from, int target, uint64_t occ);
