/*
 * Holds the default table set and allocates, frees and empties heap sets; calloc gives a new set
 * all-zero entries and bounds.
 */
#include "eval/eval_tables.h"
#include <cstdlib>
#include "eval/material.h"
#include "eval/mobility.h"
#include "eval/pawn_hash.h"

EvalTables DefaultEvalTables;

EvalTables* NewEvalTables() { return static_cast<EvalTables*>(calloc(1, sizeof(EvalTables))); }

void DeleteEvalTables(EvalTables* tables) { free(tables); }

void ClearEvalTableSet(EvalTables* tables) {
  ClearPawnHash(tables);
  ClearMaterialHash(tables);
  ClearMobilityCache(tables);
}
