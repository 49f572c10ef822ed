// Pawn scoring: the terms of a pawn structure as a whole, added once per pawn-table entry
// after the scan of the single pawns (eval/pawn_structure.cpp), and the per-node terms of one
// pawn: passed pawns against the pieces and kings, weak and hanging pawns.
#pragma once
#include "eval/eval_node.h"

// Analysis state beside the entry: everything is seen from one side at a time, with ranks
// counted from that side and scores signed by it (+ White, - Black).
struct PawnScan {
  const int8_t* board;
  PawnEntry* e;
  int score, ending, correction;
  int rookCorrection[2], bishopPair[2];
  int fileSum, rankSum[2], weight;
  int spread[2];
  int passers[2];
  int allNonPassedRammed, allRammed;
  int lowFile, highFile;
};

inline int IsPawn(const int8_t* board, int s, int side) { return s >= 1 && s <= 64 && board[s] == (WPawn | side << 3); }
// The enemy pawns that attack square t (t inside the board).
inline int EnemyPawnAttackers(const int8_t* board, int t, int side) {
  int fwd = Forward(side), f = FileOf(t), n = 0;
  if (f > 1) n += IsPawn(board, t + fwd - 1, side ^ 1);
  if (f < 8) n += IsPawn(board, t + fwd + 1, side ^ 1);
  return n;
}

// The entry's structure-wide facts and scores (isolated pawns, open files, centre, wings,
// locked chains) once every pawn was scanned.
void FinishPawnEntry(PawnScan* ps);

// The passed pawn's terms, to the passed-pawn accumulator.
void PassedPawnTerms(EvalNode* n, int us, int s);

// Weak and hanging pawns inline, as most pawns need nothing else; passed pawns out of line.
inline void PawnTerms(EvalNode* n, int us, int s) {
  const PawnEntry* e = n->pe;
  int them = us ^ 1, fwd = Forward(us);
  uint64_t bit = SquareMask[s];
  int enemyAttacks = AttackCount(n, them, s), v = 0;
  if (e->weak[us] & bit) {
    if (enemyAttacks) v += 4 * (AttackCount(n, us, s) - 3 * enemyAttacks);
    v -= 3 * AttackCount(n, them, s + fwd);
  }
  if (enemyAttacks && !AttackCount(n, us, s)) v -= 7;
  n->pawnAcc[GroupPawnStructure] += Sign(us) * v;
  if (e->passed[us] & bit) PassedPawnTerms(n, us, s);
}
