// The endgame terms: special endings, material-table entries, pawn endings, and the exact
// king-and-pawn-against-king table they use.
#pragma once
#include "eval/eval_node.h"

void EvaluateSpecialEndings(EvalNode* n);  // may set drawFlag or a fixed value
void EvaluateEndgamePawnTerms(EvalNode* n);
void EvaluatePawnEnding(EvalNode* n);
void EvaluateMaterialEntry(EvalNode* n);

// King and pawn against king: the exact result from a table solved once by retrograde
// analysis over every placement (pawn on files a-d, both kings, both sides to move).
// 500 when the pawn's side wins, 0 when it is a draw (or the placement is impossible).
int KpkWins(int sideToMove, int pawnSide, int strongKing, int weakKing, int pawnSquare);
// Solves the table when it is not solved yet (a few tens of milliseconds, once).
void InitKpkTable();
