// Piece-square tables rebuilt before every search; make and unmake keep their sum.
#pragma once
#include "base/engine_values.h"
#include "eval/root_tables.h"

// Adds v to the table of `side`'s piece of `kind` on the square named from White's view.
void AddSideSquare(int side, int kind, int whiteFrameSquare, int v);
// The first step of the root's table preparation: the tables from the base tables and the
// root's piece counts.
void BuildPieceSquareTables(const RootCounts* rc);
// The last step: the material weights of the options added to every square.
void ApplyOptionScaling(const RootCounts* rc);
// The blend tables from the finished king and pawn tables.
void BuildBlendTables(const RootCounts* rc);
// The root pattern flags and the table changes they bring (not in endgame-like classes).
void ApplyRootPatterns(const RootCounts* rc);
