// The main alpha-beta search (a fail-soft principal-variation search over the staged picker)
// and the quiescence search below its horizon.
#include "search/search.h"
#include <algorithm>
#include "base/invariant.h"
#include "board/position.h"
#include "board/make_move.h"
#include "board/piece_values.h"
#include "base/engine_values.h"
#include "eval/evaluate.h"
#include "eval/pawn_structure.h"
#include "eval/eval_tables.h"
#include "search/move_picker.h"
#include "search/node_patterns.h"
#include "search/search_node.h"
#include "search/search_params.h"
#include "search/search_pruning.h"
#include "search/threads/split_points.h"
#include "search/tablebase_search.h"
#include "search/time_control.h"

static bool IsQuiet(Move move) { return (move & MoveTacticalMask) == 0; }
static bool IsOrdinary(int score) { return score > -MateThreshold && score < MateThreshold; }

// The move that led to the node (none at the root).
static Move LastMove(const PlyState* node) { return node->ply ? node[-1].move : 0; }

static int Leave(PlyState* node, int score) {
  node->bestMove = 0;
  node->score = score;
  return score;
}

// The opponent's last move left its piece where the side to move attacks it undefended
// (a capture that won at least about as much as the piece is worth does not count).
static bool OpponentLeftHanging(const Position* pos, const PlyState* node) {
  const Move last = LastMove(node);
  if (!last || (last & MoveNull)) return false;
  const int side = node->side, to = MoveTo(last);
  if (!pos->attacks[side].cell[to].count || pos->attacks[side ^ 1].cell[to].count) return false;
  if ((last & MoveCaptureMask) && PieceValue[MovePiece(last)] <= PieceValue[MoveCaptured(last)] + HangingCaptureMargin)
    return false;
  return pos->attacks[side ^ 1].cell[pos->pieceList[side][0]].count < 2;
}

static bool Prunable(const Position* pos, const PlyState* node, const NodeFrame* f, Move move) {
  return f->futile && PieceValue[MoveCaptured(move)] + PieceValue[MovePromotion(move)] + f->futilityBase <= f->alpha &&
         !GivesDirectCheck(pos, node, move);
}

enum FirstMoveResult { FirstMoveSearched, FirstMoveCutoff, NodeFinished };

// The first legal move, searched with the full window.
static FirstMoveResult SearchNodeFirstMove(Position* pos, PlyState* node, NodeFrame* f) {
  Move move;
  PlyState* child = nullptr;
  while ((move = NextMove(pos, node))) {
    PrefetchChild(pos, node, move);
    node->move = move;
    if ((child = MakeMove(pos, node))) break;
  }
  if (!move) {
    f->bestScore = f->inCheck ? node->ply - MateScore : 0;
    f->bestMove = 0;
    return NodeFinished;
  }
  if (f->fiftyPending) {
    UnmakeMove(pos, node);
    f->bestScore = 0;
    f->bestMove = 0;
    return NodeFinished;
  }
  node->legalCount++;
  if (Prunable(pos, node, f, move)) {
    f->bestScore = f->futilityBase;
  } else {
    f->bestScore = SearchChild(pos, child, f->alpha, f->beta, f->depth - 1, f->extensionCount);
  }
  UnmakeMove(pos, node);
  if (f->entryDeep && EntryIsLower(f->entry) && EntryScore(f->entry) > f->bestScore)
    f->bestScore = EntryScore(f->entry);
  f->bestMove = move;
  if (f->bestScore > f->alpha) f->alpha = f->bestScore;
  return f->bestScore >= f->beta ? FirstMoveCutoff : FirstMoveSearched;
}

// A later move, made: a null-window search at alpha (after a reduced one for a late move, when
// `reducedFirst`) and the re-searches of a move that beats alpha. True with `*score` when the
// move beats f->bestScore; false when it does not or the search stopped.
static bool LaterMoveBetter(Position* pos, PlyState* node, PlyState* child, Move move, const NodeFrame* f, int depth,
                            bool reducedFirst, int* score) {
  if (reducedFirst) {
    const int s =
        SearchChild(pos, child, f->alpha, f->alpha + 1, std::max(depth - LateMoveReduction, 0), f->extensionCount);
    if (SearchStopped(pos) || s <= f->bestScore) return false;
  }
  *score = SearchChild(pos, child, f->alpha, f->alpha + 1, depth, f->extensionCount);
  if (*score <= f->bestScore) {
    if (*score <= f->alpha && pos->search.singularDepth == 0 && IsQuiet(move)) AddHistory(pos, node->side, move, -1);
    return false;
  }
  if (*score > f->alpha && *score < f->beta) {
    const int s = *score;
    const int second = SearchChild(pos, child, s - 1, f->beta, depth, f->extensionCount);
    if (second >= s) {
      *score = second;
    } else if (second > f->alpha) {
      *score = SearchChild(pos, child, f->alpha, f->beta, depth, f->extensionCount);
      return *score > f->bestScore;
    } else {
      return false;
    }
  }
  return true;
}

// The thread of `pos` splits `node` after its first move: the other moves of the node's picker
// are searched by it and by every thread that joins, and `f` gets the best of them. Returns
// false (and takes no move) when the thread has no split record left.
static bool SearchNodeShared(Position* pos, PlyState* node, NodeFrame* f, int childDepth, bool reduceLate) {
  SplitPoint* sp = PrepareSplit(pos, node, childDepth, SearchSplitMoves);
  if (!sp) return false;
  sp->reduceLate = reduceLate;
  sp->frame = *f;
  int count = 0;
  Move move;
  while (count < MaxSplitMoves && (move = NextMove(pos, node))) sp->moves[count++] = move;
  sp->moveCount.store(count, std::memory_order_relaxed);
  sp->moveTotal = node->moveTotal;
  OpenSplit(pos, sp);
  SearchSplitMoves(pos, node, sp);
  CloseSplit(pos, sp);
  f->alpha = sp->frame.alpha;
  f->bestScore = sp->frame.bestScore;
  f->bestMove = sp->frame.bestMove;
  node->legalCount = uint8_t(sp->legalCount.load(std::memory_order_relaxed));
  return true;
}

// The other moves with a null window, late-move reductions and re-searches; shared with idle
// threads when there are any.
static void SearchRemainingMoves(Position* pos, PlyState* node, NodeFrame* f) {
  const bool reduceLate = StyleLateMoveReductions && f->depth - f->singularExt > LateMoveMinDepth && !f->inCheck;
  const int depth = f->depth - f->singularExt - 1;
  for (;;) {
    if (f->depth >= SplitMinDepth && SplitWorkerIdle() && SearchNodeShared(pos, node, f, depth, reduceLate)) return;
    const Move move = NextMove(pos, node);
    if (!move) return;
    if (Prunable(pos, node, f, move)) continue;
    PrefetchChild(pos, node, move);
    node->move = move;
    PlyState* child = MakeMove(pos, node);
    if (!child) continue;
    node->legalCount++;
    const bool reducedFirst = reduceLate && node->listsMade == 3 && node->legalCount >= LateMoveMinCount &&
                              LateMoveShare * node->legalCount > node->moveTotal && !GivesDirectCheck(pos, node, move);
    int score;
    const bool better = LaterMoveBetter(pos, node, child, move, f, depth, reducedFirst, &score);
    UnmakeMove(pos, node);
    if (SearchStopped(pos)) return;
    if (!better) continue;
    f->bestScore = score;
    f->bestMove = move;
    if (score > f->alpha) f->alpha = score;
    if (score >= f->beta) return;
  }
}

void SearchSplitMoves(Position* pos, PlyState* node, SplitPoint* sp) {
  NodeFrame f = SplitFrame(sp);
  for (int k; (k = TakeSplitMove(sp, &f)) >= 0;) {
    if (SearchStopped(pos)) return;
    const Move move = sp->moves[k];
    if (Prunable(pos, node, &f, move)) continue;
    PrefetchChild(pos, node, move);
    node->move = move;
    PlyState* child = MakeMove(pos, node);
    if (!child) continue;
    const int legal = sp->legalCount.fetch_add(1, std::memory_order_relaxed) + 1;
    const bool reducedFirst = sp->reduceLate && legal >= LateMoveMinCount && LateMoveShare * legal > sp->moveTotal &&
                              !GivesDirectCheck(pos, node, move);
    int score;
    const bool better = LaterMoveBetter(pos, node, child, move, &f, sp->depth, reducedFirst, &score);
    UnmakeMove(pos, node);
    if (SearchStopped(pos)) return;
    if (better) OfferSplitScore(sp, move, score);
  }
}

// The node's result into the transposition table, with its bound, threat and singular marks.
static void StoreResult(Position* pos, const PlyState* node, const NodeFrame* f) {
  const TransEntry& e = f->entry;
  const int score = f->bestScore;
  uint32_t flagByte = 0;
  int stored = ScoreToTrans(score, node->ply);
  const bool confirmedBound = f->entryDeep && EntryScore(e) == score &&
                              ((score <= f->alphaIn && EntryIsLower(e)) || (score >= f->beta && EntryIsUpper(e)));
  if (!confirmedBound) {
    if (score <= f->alphaIn) {
      flagByte = FlagUpper;
      stored = std::max(score, -BoundClamp);
    } else if (score >= f->beta) {
      flagByte = FlagLower;
      stored = std::min(score, BoundClamp);
    }
  }
  if (node->flags & ThreatFlag) flagByte |= FlagThreat;
  const uint32_t move2 = f->multiCutSecond | (node->flags & SingularFlag ? TransSingularBit : 0);
  StoreTransEntry(node->side, node->key1, node->key2, f->bestMove, move2, stored, f->depth, flagByte,
                  pos->search.threadIndex != 0 ? &pos->freshStores : nullptr);
}

// A quiet best move that raised alpha feeds the killers and the history.
static void UpdateKillersAndHistory(Position* pos, const PlyState* node, const NodeFrame* f) {
  const Move move = f->bestMove;
  if (f->bestScore <= f->alphaIn || !move || !IsQuiet(move)) return;
  if (f->bestScore >= f->beta) {
    Move* k = pos->killers[node->ply];  // killer 1, killer 2, hit count 1, hit count 2
    if (k[0] == move) {
      k[2]++;
    } else if (k[1] == move) {
      k[3]++;
    } else if (k[2] < k[3]) {
      k[0] = move;
      k[2] = 1;
    } else {
      k[1] = move;
      k[3] = 1;
    }
  }
  const int d = f->depth + 1;
  AddHistory(pos, node->side, move, d * d * d);
}

static bool SingularTestApplies(const Position* pos, const PlyState* node, const NodeFrame* f) {
  const int plyLimit = f->bestMove & MoveTacticalMask ? pos->search.singularPlyLimit / 2 : pos->search.singularPlyLimit;
  return f->singularTest && SingularSwitch && f->bestMove && f->depth > SideSearchMinDepth &&
         pos->search.singularDepth + pos->search.verifyDepth == 0 && !node->hangingFlag && IsOrdinary(f->bestScore) &&
         pos->search.nullDepth + f->ext == 0 && node->ply < plyLimit;
}

// A tablebase hit is counted, and brings the next clock check nearer (probes take time).
static int TablebaseHit(Position* pos, int score) {
  pos->search.tablebaseHits++;
  uint64_t& next = pos->search.nextPollPoint;
  next = next > TablebaseHitPollCredit ? next - TablebaseHitPollCredit : 0;
  return score;
}

// The score of a node that needs no search: a repetition, the fifty-move rule (unless in
// check, where the moves decide), a tablebase hit, no pawns and at most one minor piece, the
// ply limit. False when the node is to be searched.
static bool ScoreWithoutSearch(Position* pos, PlyState* node, NodeFrame* f, int depth, int* score) {
  const int ply = node->ply;
  if (IsRepetition(pos, node->irreversible, node->key2, ply <= 2 ? 2 : 1)) {
    *score = RepetitionScore(node);
    return true;
  }
  if (ReversiblePlies(pos, node) >= 100) {
    *score = 0;
    if (!f->inCheck) return true;
    f->fiftyPending = true;
  }
  if (node->menCount <= TablebasePieceLimit &&
      (((LastMove(node) & MoveTacticalMask) && ply <= pos->search.rootDepth - TablebaseDepthCut) ||
       (ply == 2 && !f->fiftyPending))) {
    const int result = TimedTablebaseProbe(pos, node);
    if (result != NoTablebaseScore) {
      *score = TablebaseHit(pos, result > 0 ? result - ply : result < 0 ? result + ply : TablebaseDrawScore(node));
      return true;
    }
  }
  if (node->menCount <= SyzygyPieceLimit) {
    const int result = ProbeSyzygyInSearch(pos, node, depth);
    if (result != NoTablebaseScore) {
      *score = TablebaseHit(pos, result);
      return true;
    }
  }
  *score = 0;
  if (pos->pieceCount[WPawn] + pos->pieceCount[BPawn] == 0 && node->phaseCount[White] + node->phaseCount[Black] <= 1)
    return true;
  *score = f->alpha;
  return ply >= MaxPly - 1;
}

// The depth the node is searched to: its extension, less a ply after a hanging piece, less the
// futility cut when even the best threatened gain cannot reach alpha; a node far below alpha
// also marks its moves prunable.
static void SetNodeDepth(Position* pos, PlyState* node, NodeFrame* f, int depth) {
  const int side = node->side, alpha = f->alpha;
  f->lazy = lazyEval(node);
  node->hangingFlag = OpponentLeftHanging(pos, node);
  f->ext = ComputeExtension(pos, node, depth, alpha, f->lazy);
  f->depth = depth + f->ext;
  if (f->inCheck || f->ext != 0) return;
  if (node->hangingFlag && node->ply > HangingReductionPlyLimit) f->depth--;
  const int optimistic = f->lazy + TablesOf(pos)->bounds.positionalMax[side];
  if (!FutilitySwitch || optimistic >= alpha) return;
  const int gain = ThreatGain(pos, node);
  if (optimistic + gain < alpha) {
    const PawnEntry* pawns = FindPawnEntry(pos, node->pawnKey1, node->pawnKey2);
    const bool passerHope = !pawns || PawnEntryHasAdvancedPasser(pawns, side);
    if (!(gain < QueenGainMargin && passerHope && optimistic + QueenGainMargin >= alpha)) f->depth -= FutilityDepthCut;
  }
  f->futile = f->depth <= ForwardPruning && optimistic + FutilityMargin < alpha;
  f->futilityBase = optimistic + FutilityMargin;
}

int Search(Position* pos, PlyState* node, int alpha, int beta, int depth, int allowNull, int extensionCount) {
  KESTRANE_ASSERT(PositionIsOk(pos, node));
  KESTRANE_ASSERT(node == &pos->plies[node->ply] && node->ply >= 0 && node->ply < MaxPly);
  // A null window at a mate bound (multi-cut, the hash-move search) reaches one point past it.
  KESTRANE_ASSERT(-MateScore - 1 <= alpha && alpha < beta && beta <= MateScore + 1);
  KESTRANE_ASSERT(depth > -MaxPly && depth < 2 * MaxPly);
  if (pos->nodeCount >= pos->search.nextPollPoint) Poll(pos);
  if (SearchStopped(pos)) return 0;
  PrefetchTransSlots(node->side, node->key1);
  ResetPicker(node);
  node->flags &= ~PlySearchBits;

  NodeFrame f{};
  f.alpha = alpha;
  f.beta = beta;
  f.extensionCount = extensionCount;
  f.inCheck = (node->flags & InCheckFlag) != 0;
  f.singularTest = true;

  int score;
  if (ScoreWithoutSearch(pos, node, &f, depth, &score)) return Leave(node, score);
  SetNodeDepth(pos, node, &f, depth);
  if (f.depth <= 0) return Quiesce(pos, node, alpha, beta, f.depth);

  pos->nodeCount++;
  node->hashMove1 = 0;
  node->hashMove2 = 0;
  f.alphaIn = alpha;

  const EarlyCut early = CutBeforeMoves(pos, node, &f, allowNull);
  if (early == CutStopped) return 0;
  bool cutByEntry = early == CutByEntry;
  bool cutBeforeMoves = early == CutByPruning;

  // The move loop runs again (once each) after the hash-disagreement search or a singular
  // finding, with the new hash move first.
  bool disagreementDone = false;
  for (;;) {
    if (!cutByEntry && !cutBeforeMoves) {
      const FirstMoveResult first = SearchNodeFirstMove(pos, node, &f);
      if (SearchStopped(pos)) return 0;
      if (first == NodeFinished) return Leave(node, f.bestScore);
      if (first == FirstMoveSearched && !disagreementDone && f.depth > SideSearchMinDepth &&
          (node->flags & HashLowerFlag)) {
        disagreementDone = true;
        HashDisagreementSearch(pos, node, &f);
        if (SearchStopped(pos)) return 0;
        f.alpha = f.alphaIn;
        continue;
      }
      if (first == FirstMoveSearched) SearchRemainingMoves(pos, node, &f);
      if (SearchStopped(pos)) return 0;
    }
    if (!cutByEntry) StoreResult(pos, node, &f);
    UpdateKillersAndHistory(pos, node, &f);
    if (!SingularTestApplies(pos, node, &f)) break;
    f.singularTest = false;
    if (!IsBestMoveSingular(pos, node, &f)) {
      if (SearchStopped(pos)) return 0;
      break;
    }
    node->flags |= SingularFlag;
    f.depth++;
    f.singularExt = 1;
    f.alpha = f.alphaIn;
    node->hashMove1 = f.bestMove;
    ResetPicker(node);
    cutByEntry = false;
    cutBeforeMoves = false;
  }
  node->bestMove = f.bestMove;
  node->score = f.bestScore;
  return f.bestScore;
}

// The quiescence search: captures, promotions, evasions and some checks below the horizon.

// Table A only, at any depth. Sets hash move 1 for a capture or promotion (any move in
// check); a trusted entry may narrow the window or end the node (1, with *cutoff).
static bool ProbeQuiesceEntry(Position* pos, PlyState* node, const TransEntry* slot, int* alpha, int* beta,
                              int* cutoff) {
  TransEntry entry;
  if (!ReadTransEntry(slot, node->key2, &entry)) return false;
  if (entry.move && !IsStoredMoveSound(pos, node, entry.move)) return false;  // another position's
  if ((node->flags & InCheckFlag) || (entry.move & MoveTacticalMask)) node->hashMove1 = entry.move;
  if (!EntryTrusted(entry)) return false;
  const int score = EntryScore(entry);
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
  KESTRANE_ASSERT(-MateScore - 1 <= alpha && alpha < beta && beta <= MateScore + 1);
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

  if (qdepth < 0 && IsRepetition(pos, node->irreversible, node->key2, 1)) return RepetitionScore(node);

  int cutoff;
  if (ProbeQuiesceEntry(pos, node, slot, &alpha, &beta, &cutoff)) return node->score = cutoff;

  int eval = 0;
  int best;
  if (inCheck) {
    best = ply - MateScore;
  } else {
    eval = Evaluate(pos, node, alpha, beta, qdepth);
    if (eval + StandPatMargin < alpha) return node->score = alpha;
    best = eval;
  }
  if (ply >= MaxPly - 1) return node->score = alpha;
  if (best >= beta) return node->score = best;
  if (best > alpha) alpha = best;

  const bool pruning = !inCheck && node->material[side] > 0;
  Move move;
  while ((move = NextQuiesceMove(pos, node, qdepth))) {
    if (pruning) {
      if (move & MoveTacticalMask) {
        const int captured = PieceValue[MoveCaptured(move)];
        const int gain = MovePromotion(move) ? captured + PieceValue[MovePromotion(move)] + eval
                                             : captured + eval + QuiesceCaptureMargin;
        if (gain < alpha && !GivesDirectCheck(pos, node, move)) {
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

  if (node->bestMove) {
    if (best <= alphaIn)
      StoreQuiesceEntry(side, node->key1, node->key2, node->bestMove, std::max(best, -BoundClamp), qdepth, FlagUpper);
    else if (best >= beta)
      StoreQuiesceEntry(side, node->key1, node->key2, node->bestMove, std::min(best, BoundClamp), qdepth, FlagLower);
    else StoreQuiesceEntry(side, node->key1, node->key2, node->bestMove, ScoreToTrans(best, ply), qdepth, 0);
  }
  return node->score = best;
}
