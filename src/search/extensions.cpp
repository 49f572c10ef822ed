/*
 * Decides how many extra plies to search at a node from the move that led to it: check extensions,
 * a recapture extension, a pawn-ending extension and one for a supported pawn on its seventh rank;
 * the result is 0, 1 or 3. It reads node[-1], node[-2] and the root at node - ply, so the node
 * must lie in the ply array that starts at the root.
 */
#include "search/extensions.h"
#include "eval/eval_tables.h"
#include <cstdlib>
#include "board/piece_values.h"
#include "eval/prepare_root.h"
#include "eval/running_bounds.h"
#include "search/search.h"

int ComputeExtension(const Position* pos, const PlyState* node, int depth, int alpha, int lazy) {
  const int ply = node->ply;
  // Nothing at the root, or when depth plus ply already reaches the search's maximum ply.
  if (depth + ply >= pos->search.maxSearchPly || ply == 0) return 0;
  const Move last = node[-1].move;
  const int balance = node->material[White] - node->material[Black];
  // How far the material balance has moved from the root; above 541 only check extensions remain.
  const int drift = std::abs(balance - RootBalance);
  const bool grandparentInCheck = ply >= 2 && (node[-2].flags & InCheckFlag);

  if (node->flags & InCheckFlag) {
    const int to = MoveTo(last);
    // The checker must be the piece that moved there, worth at least 541.
    const bool heavyChecker = PieceValue[pos->board[to] & 15] >= 541 && pos->board[to] == MovePiece(last);
    if (ply <= CheckExtensionPlyLimit || heavyChecker) {
      if (!node->hangingFlag) {
        if (grandparentInCheck || drift <= 541) return 1;
      } else if (ply <= 4) {
        return 1;
      }
    }
    // Consecutive checks are extended even past the ply limit.
    if (grandparentInCheck) return 1;
  }
  if (node->hangingFlag || drift > 541) return 0;

  const bool quietLine = pos->search.nullDepth + pos->search.verifyDepth == 0;
  const bool noPieces = node->phaseCount[White] == 0 && node->phaseCount[Black] == 0;
  // Recapture: a tactical move answering a capture on the same square of a piece of equal value,
  // with the balance back at the root's and no null or verification search on the line.
  if ((last & MoveTacticalMask) && balance == RootBalance && quietLine && ply >= 2) {
    const Move previous = node[-2].move;
    if (MoveCaptured(previous) && MoveTo(previous) == MoveTo(last) &&
        PieceValue[MoveCaptured(previous)] == PieceValue[MoveCaptured(last)]) {
      const PlyState* root = node - ply;
      const bool rootHadPieces = root->phaseCount[White] + root->phaseCount[Black] > 0;
      // 3 when the recapture turns a root with pieces into a pure pawn ending.
      return PawnEndingExtensionSwitch && noPieces && rootHadPieces ? 3 : 1;
    }
  }
  if (PawnEndingExtensionSwitch && PhaseWeight[MoveCaptured(last)] > 0 && quietLine && noPieces) return 1;

  const int side = node->side;
  // A lazy score too far below alpha to reach it takes no pawn extension.
  if (lazy < alpha + TablesOf(pos)->bounds.positionalMin[side]) return 0;
  // A pawn of the opponent on its seventh rank, as well supported as attacked on its square
  // and on the promotion square.
  const int pusher = side ^ 1;
  const int to = MoveTo(last);
  // For White the pawn is on rank 7 and its promotion square 8 above; for Black rank 2 and 8
  // below.
  if (!IsPawnCode(MovePiece(last)) || RankOf(to) != (pusher == White ? 7 : 2)) return 0;
  const int promotionSquare = to + (pusher == White ? 8 : -8);
  if (pos->board[promotionSquare] != 0) return 0;
  const AttackTable& own = pos->attacks[pusher];
  const AttackTable& other = pos->attacks[side];
  return own.cell[to].count >= other.cell[to].count &&
         own.cell[promotionSquare].count >= other.cell[promotionSquare].count;
}
