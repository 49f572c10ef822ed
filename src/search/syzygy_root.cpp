#include "search/syzygy_root.h"

#include <algorithm>
#include <cstdio>

#include "board/option_values.h"
#include "board/position.h"
#include "search/multi_pv.h"
#include "search/repetition.h"
#include "search/root_moves.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/search_reports.h"
#include "search/syzygy_search.h"
#include "tablebase/syzygy.h"

// Without the fifty-move rule a cursed win is a win and a blessed loss a loss.
static int ResultClass(int wdl) {
  if (Syzygy50MoveRule) return wdl;
  return wdl == SyzygyCursedWin ? SyzygyWin : wdl == SyzygyBlessedLoss ? SyzygyLoss : wdl;
}

static const char* ClassText(int wdl) {
  switch (wdl) {
    case SyzygyWin: return "win";
    case SyzygyCursedWin: return "cursed win (a draw by the fifty-move rule)";
    case SyzygyDraw: return "draw";
    case SyzygyBlessedLoss: return "blessed loss (a draw by the fifty-move rule)";
    default: return "loss";
  }
}

// A position of the game has come back since the last capture or pawn move.
static bool RepeatedSinceZeroing(const Position* pos, const PlyState* root) {
  for (const uint32_t* a = pos->keyPtr; a - root->irreversible >= 4; --a)
    for (const uint32_t* b = a - 4; b >= root->irreversible; b -= 2)
      if (*a == *b) return true;
  return false;
}

static SyzygyRootResult Probed;

void RankSyzygyRoot(Position* pos, PlyState* root) {
  if (root->menCount > SyzygyPieceLimit || RootInfo.count == 0) return;
  const int rule50 = Syzygy50MoveRule ? std::min(ReversiblePlies(pos, root), 100) : 0;
  if (!SyzygyProbeRoot(pos, root, rule50, &Probed)) return;
  pos->search.tablebaseHits++;

  // The moves still on the root list, with their class for the side to move.
  SyzygyMoveResult listed[MaxRootMoves];
  int n = 0, best = -1;
  for (int i = 0; i < Probed.count; ++i) {
    if (FindRootMove(&RootInfo, Probed.moves[i].move) < 0) continue;
    listed[n] = Probed.moves[i];
    listed[n].wdl = ResultClass(listed[n].wdl);
    best = std::max(best, listed[n].wdl);
    n++;
  }
  if (n == 0) return;
  // Wins: shortest way to the next capture or pawn move first. Losses: longest first, and only
  // the longest stay.
  const bool losing = best == SyzygyLoss;
  std::stable_sort(listed, listed + n, [&](const SyzygyMoveResult& a, const SyzygyMoveResult& b) {
    if (a.wdl != b.wdl) return a.wdl > b.wdl;
    return losing ? a.dtz > b.dtz : a.dtz < b.dtz;
  });
  // Once a position has come back, a win goes the shortest way to its next zeroing move, so
  // that no position can come back a third time.
  const bool shortestOnly = best == SyzygyWin && RepeatedSinceZeroing(pos, root);
  Move kept[MaxRootMoves + 1];
  int k = 0;
  for (int i = 0; i < n && listed[i].wdl == best; ++i) {
    if ((losing || shortestOnly) && listed[i].dtz != listed[0].dtz) break;
    kept[k++] = listed[i].move;
  }
  kept[k] = 0;
  RestrictRootMoves(&RootInfo, kept);
  for (int i = 0; i < RootInfo.count; ++i) RootInfo.moves[i].key = RootInfo.count - i;
  RootInfo.singleMove = RootInfo.count == 1;
  if (RootInfo.lines > 1) StartLineTable(&Lines, &RootInfo);  // lines only for the moves kept
  if (FindRootMove(&RootInfo, RootInfo.bestMove) < 0) RootInfo.bestMove = 0;  // a learned move that spoils the result

  const int side = root->side;
  const int rootClass = ResultClass(Probed.wdl);
  if ((rootClass == SyzygyDraw || (Syzygy50MoveRule && (rootClass == SyzygyCursedWin || rootClass == SyzygyBlessedLoss))) &&
      RootInfo.lines <= 1 && !RootInfo.restricted && root->material[side] > root->material[side ^ 1] && k >= 2)
    StopSyzygyProbes();

  char text[200];
  if (rootClass == SyzygyDraw)
    snprintf(text, sizeof text, "Syzygy: draw; %d of %d moves keep it", k, n);
  else
    snprintf(text, sizeof text, "Syzygy: %s, %d plies to zero (a capture, pawn move or mate); %d of %d moves keep it",
             ClassText(rootClass), Probed.dtz, k, n);
  ReportNotice(text);
}
