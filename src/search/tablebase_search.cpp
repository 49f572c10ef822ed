#include "search/tablebase_search.h"

#include <algorithm>

#include "board/legal_count.h"
#include "board/option_values.h"
#include "platform/platform.h"
#include "search/time_control.h"
#include "tablebase/probe.h"
#include "tablebase/syzygy.h"

std::atomic<int32_t> TablebasePieceLimit{0}, TablebaseDepthCut{0};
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
