// Bounds of the positional part of the evaluation, kept by the evaluator in the search
// context's tables (eval/eval_tables.h) and read by the search for its lazy exits and
// pruning; the search resets and widens them around each root.
#pragma once
#include <algorithm>
#include <cstdint>
#include "board/position.h"
#include "eval/eval_tables.h"

constexpr int32_t BoundsUnseen = 15000;    // maxima start at minus this, minima at plus this
constexpr int32_t BoundsMargin = 100;      // the widening of the positional bounds after the root
constexpr int32_t BoundsCentreMargin = 30; // the same for the centre term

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
