#include "search/syzygy_search.h"

#include <algorithm>

#include "board/option_values.h"
#include "search/search.h"
#include "tablebase/syzygy.h"

int32_t SyzygyPieceLimit;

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

int ProbeSyzygyInSearch(const Position* pos, const PlyState* node, int depth) {
  if (node->ply == 0 || node->menCount > SyzygyPieceLimit || depth < SyzygyProbeDepth || !ZeroingMove(node[-1].move))
    return NoTablebaseScore;
  const int wdl = SyzygyProbeWdl(pos, node);
  // A lost position in check may be checkmate: the search scores that as mate itself.
  if (wdl == SyzygyLoss && (node->flags & InCheckFlag)) return NoTablebaseScore;
  return SyzygyScore(wdl, node);
}
