// Root preparation before every search: the root ply state, the phase class, the
// piece-square tables and the switches the search reads.
#pragma once
#include <cstdint>
#include "board/position.h"
#include "eval/root_tables.h"

struct GameEntry;

// Fills the root ply state (side, flags, keys, material), continues the game's keys since
// its last irreversible move in the position's key buffer, rebuilds the evaluation tables
// (first context only), gives a position without evaluation tables the default set and sets
// the root piece-square sum. Returns the root ply state.
PlyState* PrepareRoot(Position* pos, const GameEntry* entry);
// DrawContempt from "Draw Score" for the engine's side (a quarter in endgame-like classes).
void SetDrawContempt(int engineSide);
// The side's pieces' table values minus the opponent's, with the White-side term.
int RootPieceSquareSum(const Position* pos, int side);
// Whether material totals over both sides count as an endgame (the class and the
// endgame-after-captures table).
int IsEndgameMaterial(int queens, int majors, int minors, int nonPawn, int pawns);
