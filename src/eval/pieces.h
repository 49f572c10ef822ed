// The piece terms: knights, bishops, rooks and queens with the per-node pawn terms, and
// centre control with knight and bishop mobility and the search context's bishop-mobility
// cache (pawn structure and bishop square).
#pragma once
#include "eval/eval_node.h"

struct EvalTables;

void EvaluatePieces(EvalNode* n);            // piece loops with the per-node pawn terms
int PieceTerm(EvalNode* n, int us, int s);   // one knight, bishop, rook or queen, us's view
void EvaluatePieceCorrections(EvalNode* n);  // rook and blocker corrections after the loops
void EvaluateBishopColours(EvalNode* n);

void ClearMobilityCache(EvalTables* tables);
// Starts loading the cache entry of the bishop on s, read later by the mobility term.
void PrefetchBishopMobility(const EvalNode* n, int us, int s);
int MobilityTerm(EvalNode* n, int us, int s);  // one knight's or bishop's mobility, us's view
int CentreAndMobility(EvalNode* n);            // White's view, "Center Control" applied
