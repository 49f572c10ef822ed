// Pawn-structure analysis: AnalysePawns, which fills an entry once per
// pawn configuration, and the pawn hash table that keeps the entries.
#pragma once
#include <cstdint>
#include "board/position.h"
#include "eval/eval_tables.h"
#include "eval/squares.h"

// Fills the entry's facts and scores from the pawns of the position.
void AnalysePawns(const Position* pos, PawnEntry* entry);

// The pawn-structure table of the search context (eval/eval_tables.h), its lookups and the
// entry checker.
// The entry for these pawn keys when the table holds it for the current root, else null.
const PawnEntry* FindPawnEntry(const Position* pos, uint32_t pawnKey1, uint32_t pawnKey2);
// 1 when `side` has a passed pawn on its sixth or seventh rank.
int PawnEntryHasAdvancedPasser(const PawnEntry* entry, int side);
// The entry of the node's pawn configuration, rebuilt in place on a mismatch.
const PawnEntry* LookupPawnEntry(Position* pos, const PlyState* ps);
// The entry's per-file counts, rearmost ranks, colour counts, pawn sets and attack sets
// agree with the pawns of `board` (for tests and debug checks).
int PawnEntryIsOk(const PawnEntry* entry, const int8_t board[65]);
void ClearPawnHash(EvalTables* tables);
// Starts loading the entry for this pawn key 1.
void PrefetchPawnEntry(const Position* pos, uint32_t pawnKey1);
