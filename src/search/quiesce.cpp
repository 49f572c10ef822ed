// The quiescence search: captures, promotions, evasions and some checks below the horizon.
#include "search/quiesce.h"
#include <algorithm>
#include "board/check.h"
#include "board/make_move.h"
#include "board/piece_values.h"
#include "board/position_check.h"
#include "eval/evaluate.h"
#include "search/move_picker.h"
#include "search/node_patterns.h"
#include "search/search_node.h"
#include "search/search_params.h"
#include "search/trans_table.h"

// Table A only, at any depth. Sets hash move 1 for a capture or promotion (any move in
// check); a trusted entry may narrow the window or end the node (1, with *cutoff).
static bool ProbeQuiesceEntry(Position* pos, PlyState* node, const TransEntry* slot, int* alpha, int* beta,
                              int* cutoff) {
  TransEntry entry;
  // A failed read means no usable entry, and the node is searched normally.
  if (!ReadTransEntry(slot, node->key2, &entry)) return false;
  if (entry.move && !IsStoredMoveSound(pos, node, entry.move)) return false;  // another position's
  // The hash move is set before the trust test, so even an untrusted entry orders the moves.
  if ((node->flags & InCheckFlag) || (entry.move & MoveTacticalMask)) node->hashMove1 = entry.move;
  if (!EntryTrusted(entry)) return false;
  const int score = EntryScore(entry);
  // A lower bound raises alpha and cuts only at or above beta: with alpha 10 and beta 50, a stored
  // 30 sets alpha to 30 and the search goes on, while a stored 60 returns 60.
  if (EntryIsLower(entry)) {
    *alpha = std::max(*alpha, score);
    if (score < *beta) return false;
    *cutoff = score;
  } else if (EntryIsUpper(entry)) {
    *beta = std::min(*beta, score);
    if (score > *alpha) return false;
    *cutoff = score;
  } else {
    *cutoff = ScoreFromTrans(score, node->ply);
  }
  node->bestMove = entry.move;
  return true;
}

int Quiesce(Position* pos, PlyState* node, int alpha, int beta, int qdepth) {
  KESTRANE_ASSERT(PositionIsOk(pos, node));
  KESTRANE_ASSERT(node == &pos->plies[node->ply] && node->ply >= 0 && node->ply < MaxPly);
  KESTRANE_ASSERT(-MateScore <= alpha && alpha < beta && beta <= MateScore);
  KESTRANE_ASSERT(qdepth <= 0 && qdepth > -2 * MaxPly);
  const TransEntry* slot = TransSlotA(node->side, node->key1);
  __builtin_prefetch(slot);
  pos->nodeCount++;
  ResetPicker(node);
  node->bestMove = 0;
  node->hashMove1 = 0;
  node->hashMove2 = 0;
  const int ply = node->ply, side = node->side;
  const bool inCheck = (node->flags & InCheckFlag) != 0;
  const int alphaIn = alpha;

  // Only nodes below the first quiescence ply test for repetition, and a single earlier occurrence
  // is enough.
  if (qdepth < 0 && IsRepetition(pos, node->irreversible, node->key2, 1)) return RepetitionScore(node);

  int cutoff;
  if (ProbeQuiesceEntry(pos, node, slot, &alpha, &beta, &cutoff)) return node->score = cutoff;

  int eval = 0;
  int best;
  if (inCheck) {
    // In check there is no stand-pat. Starting at mated-at-this-ply makes a node with no legal
    // evasion return that score.
    best = ply - MateScore;
  } else {
    eval = Evaluate(pos, node, alpha, beta, qdepth);
    // A stand-pat far below alpha fails low without trying any move.
    if (eval + StandPatMargin < alpha) return node->score = alpha;
    best = eval;
  }
  // No child is made at the last ply.
  if (ply >= MaxPly - 1) return node->score = alpha;
  if (best >= beta) return node->score = best;
  if (best > alpha) alpha = best;

  // Pruning needs a stand-pat, so it is off in check.
  const bool pruning = !inCheck && node->material[side] > 0;
  Move move;
  while ((move = NextQuiesceMove(pos, node, qdepth))) {
    if (pruning) {
      if (move & MoveTacticalMask) {
        const int captured = PieceValue[MoveCaptured(move)];
        // The estimated gain is the captured value plus eval, plus QuiesceCaptureMargin for a
        // plain capture, or the promoted piece's value instead for a promotion.
        const int gain = MovePromotion(move) ? captured + PieceValue[MovePromotion(move)] + eval : captured + eval + QuiesceCaptureMargin;
        if (gain < alpha && !GivesDirectCheck(pos, node, move)) {
          // A pruned capture still raises best and becomes the stored move, so a fail-low score
          // reflects its optimistic estimate.
          if (gain > best) {
            best = gain;
            node->bestMove = move;
          }
          continue;
        }
      } else if (!QuietCheckWorthSearching(pos, node, move)) {
        continue;
      }
    }
    PrefetchChild(pos, node, move, true);
    node->move = move;
    PlyState* child = MakeMove(pos, node);
    // MakeMove returns null for a move that is illegal here.
    if (!child) continue;
    const int score = -Quiesce(pos, child, -beta, -alpha, qdepth - 1);
    UnmakeMove(pos, node);
    if (score > best) {
      best = score;
      node->bestMove = move;
      if (score >= beta) break;
      if (score > alpha) alpha = score;
    }
  }

  // Nothing is stored when no move set bestMove.
  if (node->bestMove) {
    // The bound type is judged against the alpha the node was called with, because stand-pat or
    // the table may have raised alpha since then.
    if (best <= alphaIn)
      StoreQuiesceEntry(side, node->key1, node->key2, node->bestMove, std::max(best, -BoundClamp), qdepth, FlagUpper);
    else if (best >= beta)
      StoreQuiesceEntry(side, node->key1, node->key2, node->bestMove, std::min(best, BoundClamp), qdepth, FlagLower);
    else
      StoreQuiesceEntry(side, node->key1, node->key2, node->bestMove, ScoreToTrans(best, ply), qdepth, 0);
  }
  return node->score = best;
}
