#include "eval/running_bounds.h"
#include <algorithm>
#include <initializer_list>
#include "board/option_values.h"
#include "eval/eval_tables.h"
#include "eval/prepare_root.h"

int32_t DrawContempt[2];

void ResetRunningBounds(Position* pos) {
  RunningBounds& b = TablesOf(pos)->bounds;
  b.positionalMax[0] = b.positionalMax[1] = -15000;
  b.positionalMin[0] = b.positionalMin[1] = 15000;
  b.centreMax = -15000;
  b.centreMin = 15000;
}

void WidenRunningBounds(Position* pos) {
  RunningBounds& b = TablesOf(pos)->bounds;
  for (int side = 0; side < 2; side++) {
    b.positionalMax[side] += 100;
    b.positionalMin[side] -= 100;
  }
  b.centreMax += 30;
  b.centreMin -= 30;
}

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
