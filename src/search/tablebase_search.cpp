#include "search/tablebase_search.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "board/legality.h"
#include "board/make_move.h"
#include "base/engine_values.h"
#include "board/position.h"
#include "board/legal_count.h"
#include "eval/prepare_root.h"
#include "eval/root_tables.h"
#include "kestrane.h"
#include "platform/platform.h"
#include "search/node_patterns.h"
#include "search/root/root_moves.h"
#include "search/search_reports.h"
#include "search/time_control.h"
#include "search/trans_table.h"
#include "tablebase/probe.h"
#include "tablebase/syzygy.h"

constexpr int RootPieceLimitForTables = 12;
constexpr int32_t DrawnRootTargetMs = 3000;
constexpr int FirstCheckedDepth = 4;
constexpr int32_t ShareCheckAfterMs = 200;
constexpr int32_t MaxIterationDepthCut = 3;

int RootTablebasePieceLimit(const PlyState* root) {
  if (!TablebasesEnabled) return 0;
  if (!IsEndgameLike(PhaseCode) && root->menCount > RootPieceLimitForTables) return 0;
  return TBMaxPiece();
}

static void ReportResult(int score) {
  char text[32];
  if (score == NoTablebaseScore) snprintf(text, sizeof text, "nicht in Datenbank");
  else if (score > 0) snprintf(text, sizeof text, "+M%d", (30001 - score) / 2);
  else if (score < 0) snprintf(text, sizeof text, "-M%d", (score + 30000) / 2);
  else snprintf(text, sizeof text, "Remis");
  ReportRootTablebase(text);
}

// The root moves after which the opponent has no tablebase win, in root-list order and
// zero-terminated; returns their count.
static int DrawingMoves(Position* pos, PlyState* root, Move* kept) {
  int n = 0;
  for (int i = 0; i < RootInfo.count; ++i) {
    root->move = RootInfo.moves[i].move;
    PlyState* child = MakeMove(pos, root);
    if (!child) continue;
    const int score = TimedTablebaseProbe(pos, child);
    UnmakeMove(pos, root);
    if (score != NoTablebaseScore) pos->search.tablebaseHits++;
    if (score == NoTablebaseScore || score <= 0) kept[n++] = RootInfo.moves[i].move;
  }
  kept[n] = 0;
  return n;
}

void ProbeRootTablebase(Position* pos, PlyState* root) {
  RootInfo.tablebaseScore = NoTablebaseScore;
  if (root->menCount > TablebasePieceLimit) return;
  const int score = TimedTablebaseProbe(pos, root);
  ReportResult(score);
  if (score == NoTablebaseScore) return;
  pos->search.tablebaseHits++;
  RootInfo.tablebaseScore = score;
  const int side = root->side;
  if (score != 0 || RootInfo.lines > 1 || RootInfo.restricted || root->material[side] <= root->material[side ^ 1])
    return;
  Move kept[MaxRootMoves + 1];
  if (DrawingMoves(pos, root, kept) < 2) return;
  RestrictRootMoves(&RootInfo, kept);
  if (FindRootMove(&RootInfo, RootInfo.bestMove) < 0) RootInfo.bestMove = 0;  // a learned move that loses
  TablebasePieceLimit = 0;
  RootInfo.tablebaseScore = NoTablebaseScore;
  if (InClockMode()) CapTargetTime(DrawnRootTargetMs);
}

bool CheckRootTablebase(int depth, bool* givenUp) {
  *givenUp = false;
  const int known = RootInfo.tablebaseScore;
  if (known != NoTablebaseScore && depth >= FirstCheckedDepth) {
    if (known == 0 || std::abs(RootInfo.score - known) <= 1) return false;
    TablebasePieceLimit = 0;
    RootInfo.tablebaseScore = NoTablebaseScore;
    *givenUp = true;
    RootInfo.score = 0;
  }
  const int32_t elapsed = ElapsedMs();
  if (elapsed > ShareCheckAfterMs && TablebaseDepthCut < MaxIterationDepthCut &&
      int64_t(TablebaseTime) * 100 > int64_t(TablebaseTimeShare) * elapsed)
    TablebaseDepthCut++;
  return true;
}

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
  if (RootInfo.lines > 1) StartLineTable(&Lines, &RootInfo);                  // lines only for the moves kept
  if (FindRootMove(&RootInfo, RootInfo.bestMove) < 0) RootInfo.bestMove = 0;  // a learned move that spoils the result

  const int side = root->side;
  const int rootClass = ResultClass(Probed.wdl);
  if ((rootClass == SyzygyDraw ||
       (Syzygy50MoveRule && (rootClass == SyzygyCursedWin || rootClass == SyzygyBlessedLoss))) &&
      RootInfo.lines <= 1 && !RootInfo.restricted && root->material[side] > root->material[side ^ 1] && k >= 2)
    StopSyzygyProbes();

  char text[200];
  if (rootClass == SyzygyDraw) snprintf(text, sizeof text, "Syzygy: draw; %d of %d moves keep it", k, n);
  else
    snprintf(text, sizeof text, "Syzygy: %s, %d plies to zero (a capture, pawn move or mate); %d of %d moves keep it",
             ClassText(rootClass), Probed.dtz, k, n);
  ReportNotice(text);
}

std::atomic<int32_t> TablebasePieceLimit{0};
int32_t SyzygyPieceLimit;

int TablebaseScoreOfResult(int32_t result) {
  if (result == 0) return 0;
  if (result == CheckmatedResult) return -MateScore + 1;
  if (result > 0 && result <= MaxTablebaseMoves) return MateScore - 2 * result;
  if (result < 0 && result >= -MaxTablebaseMoves) return -MateScore + 1 - 2 * result;
  return NoTablebaseScore;
}

int TimedTablebaseProbe(Position* pos, PlyState* node) {
  const uint32_t start = TickCount();
  int32_t result;
  const int found = ProbeTablebaseResult(pos, node, &result);
  TablebaseTime += int32_t(TickCount() - start);
  return found ? TablebaseScoreOfResult(result) : NoTablebaseScore;
}

int TablebaseDrawScore(const PlyState* node) {
  const int own = node->material[node->side], theirs = node->material[node->side ^ 1];
  return own > theirs ? 1 : own < theirs ? -1 : 0;
}

void StartSyzygySearch() { SyzygyPieceLimit = std::min<int32_t>(SyzygyProbeLimit, SyzygyLargest()); }

void StopSyzygyProbes() { SyzygyPieceLimit = 0; }

int SyzygyScore(int wdl, const PlyState* node) {
  const int win = SyzygyWinScore - node->ply;
  switch (wdl) {
    case SyzygyWin: return win;
    case SyzygyLoss: return -win;
    case SyzygyCursedWin: return Syzygy50MoveRule ? TablebaseDrawScore(node) : win;
    case SyzygyBlessedLoss: return Syzygy50MoveRule ? TablebaseDrawScore(node) : -win;
    case SyzygyDraw: return TablebaseDrawScore(node);
    default: return NoTablebaseScore;
  }
}

// The fifty-move counter is zero after a capture or a pawn move, as the tables assume.
static bool ZeroingMove(Move move) {
  return move && !(move & MoveNull) && ((move & MoveCaptureMask) || PieceKind(MovePiece(move)) == WPawn);
}

int ProbeSyzygyInSearch(Position* pos, PlyState* node, int depth) {
  if (node->ply == 0 || node->menCount > SyzygyPieceLimit || depth < SyzygyProbeDepth || !ZeroingMove(node[-1].move))
    return NoTablebaseScore;
  const int wdl = SyzygyProbeWdl(pos, node);
  // A lost side in check without a legal move is checkmated, and scores as a table's
  // checkmate does (one point short of the search's own mate), not as a Syzygy loss.
  if (wdl == SyzygyLoss && (node->flags & InCheckFlag) && CountLegalMoves(pos, node) == 0)
    return TablebaseScoreOfResult(CheckmatedResult) + node->ply;
  return SyzygyScore(wdl, node);
}
