/*
 * Keeps running maxima and minima of the positional value for each side and of the centre term in
 * the position's evaluation tables, and holds the draw contempt per side. Resetting sets every
 * maximum to -15000 and every minimum to +15000, so the first value compared replaces them;
 * widening moves each bound outward by a fixed margin; the third step stretches the positional
 * bounds so they include zero.
 */
#include "eval/running_bounds.h"
#include <algorithm>
#include <initializer_list>
#include "board/option_values.h"
#include "eval/eval_tables.h"
#include "eval/root_tables.h"

int32_t DrawContempt[2];

static const int32_t NothingSeen = 15000;     // maxima start at -NothingSeen, minima at +NothingSeen
static const int32_t SeededMargin = 100;      // the widening of the positional bounds after the root
static const int32_t CentreSeededMargin = 30; // the same for the centre term

void ResetRunningBounds(Position* pos) {
  RunningBounds& b = TablesOf(pos)->bounds;
  b.positionalMax[0] = b.positionalMax[1] = -NothingSeen;
  b.positionalMin[0] = b.positionalMin[1] = NothingSeen;
  b.centreMax = -NothingSeen;
  b.centreMin = NothingSeen;
}

void WidenRunningBounds(Position* pos) {
  RunningBounds& b = TablesOf(pos)->bounds;
  for (int side = 0; side < 2; side++) {
    b.positionalMax[side] += SeededMargin;
    b.positionalMin[side] -= SeededMargin;
  }
  b.centreMax += CentreSeededMargin;
  b.centreMin -= CentreSeededMargin;
}

// After this, for example, a positional maximum of -40 becomes 0, while a minimum of -40 is kept;
// the centre bounds are left unchanged.
void SpanZeroInRunningBounds(Position* pos) {
  RunningBounds& b = TablesOf(pos)->bounds;
  for (int side = 0; side < 2; side++) {
    b.positionalMax[side] = std::max(b.positionalMax[side], 0);
    b.positionalMin[side] = std::min(b.positionalMin[side], 0);
  }
}

void SetDrawContempt(int engineSide) {
  int contempt = IsEndgameLike(PhaseCode) ? DrawScore / 4 : DrawScore;
  DrawContempt[engineSide] = contempt;
  DrawContempt[engineSide ^ 1] = -contempt;
}
