// Legal-move counting: from the attack tables without making the moves, by making them, and
// perft, which counts its last ply from the attack tables.
#pragma once
#include <cstdint>
#include "board/position.h"

// The number of moves of ps's side to move that MakeMove would accept (every promotion
// counted, a promotion into full slots not). Uses the generator's lists above ps's cursors
// as scratch in check; the position is left as it was. (A check the flags do not show, which
// make never leaves, is counted by making the moves.)
int CountLegalMoves(Position* pos, PlyState* ps);
// The same count by generating every move and making it: the slow reference.
int CountMovesByMaking(Position* pos, PlyState* ps);

// Perft: legal leaf nodes counted with the engine's own generator and make legality; the
// last ply is counted from the attack tables without making its moves.
// Leaf nodes `depth` plies below ps (depth >= 1), every promotion counted.
uint64_t Perft(Position* pos, PlyState* ps, int depth);

// Per legal root move: the move and its subtree count, in generation order.
struct PerftDivision {
  Move move;
  uint64_t nodes;
};
// Writes at most `capacity` divisions and returns how many legal root moves there are.
int PerftDivide(Position* pos, PlyState* ps, int depth, PerftDivision* out, int capacity);
