// The static evaluation: the lazy material part, the entry the searches call, the full
// positional evaluation with its caches, and its breakdown by term group for reports.
#pragma once
#include <cstdint>
#include "board/position.h"
#include "board/notation.h"
#include "eval/eval_node.h"

int Evaluate(Position* pos, PlyState* ps, int alpha, int beta, int statsMode);
int lazyEval(const PlyState* ps);  // material, contempt and piece-square sum, side to move's view
// The positional value (side to move's view) that Evaluate adds to lazyEval; *drawFlag is
// set for a dead draw. `breakdown` (may be null) receives the term groups and forces a
// complete evaluation without reading the cache.
int EvaluatePosition(Position* pos, PlyState* ps, int lazy, int alpha, int beta, int* drawFlag, int statsMode,
                     EvalBreakdown* breakdown);
// Evaluate with the full window and the term groups filled in.
int EvaluateWithBreakdown(Position* pos, PlyState* ps, EvalBreakdown* breakdown);
// Starts loading the evaluation-cache entry of a position with this side to move, key 1,
// castling rights (in flags) and captured kinds, ahead of its evaluation.
void PrefetchEvaluation(int side, uint32_t key1, uint32_t flags, int capturedKinds);
// The node's counts, squares, pawn entry and stage flags; accumulators cleared.
void SetUpEvalNode(EvalNode* n, Position* pos, PlyState* ps);

// The evaluation of one game root told term group by term group (what the eval tool prints).
// Sets up the position as the game, prepares the root as a search would with the engine
// playing the side to move and evaluates it into *bd; *phaseCode receives the root's phase
// class. 0 when memory for the game or the search position is short, else 1.
int BreakDownGameRoot(const int8_t board[65], const RootState& state, EvalBreakdown* bd, uint32_t* phaseCode);
