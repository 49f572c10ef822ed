// Bounds of the positional part of the evaluation, kept by the evaluator in the search
// context's tables (eval/eval_tables.h) and read by the search for its lazy exits and
// pruning, and the contempt of the lazy evaluation.
#pragma once
#include <cstdint>
#include "board/position.h"

extern int32_t DrawContempt[2];    // subtracted by lazyEval for the side to move

// Before a search: maxima -15000, minima 15000.
void ResetRunningBounds(Position* pos);
// After the root was evaluated: the seeded bounds widened by 100 (30 for the centre term).
void WidenRunningBounds(Position* pos);
// After the root moves were evaluated: the positional bounds reach at least to 0.
void SpanZeroInRunningBounds(Position* pos);
// DrawContempt from "Draw Score" for the engine's side (a quarter in endgame-like classes).
void SetDrawContempt(int engineSide);
