// The evaluation tables one search context writes: the pawn-structure table, the material
// table, the bishop-mobility cache and the running bounds of the positional terms. Every
// search thread has its own set (Position::evalTables); PrepareRoot gives a position without
// one the default set, which only one thread at a time may evaluate with.
#pragma once
#include <cstdint>
#include <algorithm>
#include "base/invariant.h"
#include "board/position.h"
#include "eval/eval_cache.h"
#include "eval/material.h"
#include "eval/pawn_structure.h"

struct MobilityEntry {
  uint32_t word0;  // key 1 in bits 8-31, the value (signed 8-bit) in bits 0-7
  uint32_t word1;  // key 2
};
constexpr int MobilityCacheSize = 65536;

// Bounds of the positional part of the evaluation seen so far, read by the search for its
// lazy exits and pruning.
struct RunningBounds {
  int32_t positionalMax[2];  // by side to move, side-to-move view
  int32_t positionalMin[2];
  int32_t centreMax;  // centre-and-mobility term, White's view
  int32_t centreMin;
};

// The root values the filled material entries were balanced under; valid is false after a clear.
struct MaterialFilledUnder {
  bool valid;
  int32_t rootPawns[2], bishopPair;
};

struct EvalTables {
  RunningBounds bounds;
  MaterialFilledUnder materialFilledUnder;
  MaterialEntry material[MaterialHashSize];
  MobilityEntry mobility[MobilityCacheSize];
  PawnEntry pawns[PawnHashSize];
};

// The set of a position PrepareRoot has prepared.
inline EvalTables* TablesOf(const Position* pos) {
  KESTRANE_ASSERT(pos->evalTables != nullptr);
  return pos->evalTables;
}

// Bounds of the positional part of the evaluation, kept by the evaluator in the search
// context's tables (eval/eval_tables.h) and read by the search for its lazy exits and
// pruning; the search resets and widens them around each root.
constexpr int32_t BoundsUnseen = 15000;     // maxima start at minus this, minima at plus this
constexpr int32_t BoundsMargin = 100;       // the widening of the positional bounds after the root
constexpr int32_t BoundsCentreMargin = 30;  // the same for the centre term

// Before a search: nothing seen yet.
inline void ResetRunningBounds(Position* pos) {
  RunningBounds& b = TablesOf(pos)->bounds;
  b.positionalMax[0] = b.positionalMax[1] = -BoundsUnseen;
  b.positionalMin[0] = b.positionalMin[1] = BoundsUnseen;
  b.centreMax = -BoundsUnseen;
  b.centreMin = BoundsUnseen;
}

// After the root was evaluated: the seeded bounds widened by the margins.
inline void WidenRunningBounds(Position* pos) {
  RunningBounds& b = TablesOf(pos)->bounds;
  for (int side = 0; side < 2; side++) {
    b.positionalMax[side] += BoundsMargin;
    b.positionalMin[side] -= BoundsMargin;
  }
  b.centreMax += BoundsCentreMargin;
  b.centreMin -= BoundsCentreMargin;
}

// After the root moves were evaluated: the positional bounds reach at least to 0.
inline void SpanZeroInRunningBounds(Position* pos) {
  RunningBounds& b = TablesOf(pos)->bounds;
  for (int side = 0; side < 2; side++) {
    b.positionalMax[side] = std::max(b.positionalMax[side], 0);
    b.positionalMin[side] = std::min(b.positionalMin[side], 0);
  }
}
