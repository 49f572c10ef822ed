// The evaluation driver: the setting up of the working record, lazy exits, the evaluation
// cache, the order of the terms, the option weights, the drawishness scaling and the
// running bounds; and the report of a root's evaluation by term group.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include "eval/evaluate.h"
#include "base/invariant.h"
#include "base/engine_values.h"
#include "base/types.h"
#include "eval/endgame.h"
#include "eval/eval_cache.h"
#include "eval/eval_node.h"
#include "eval/eval_tables.h"
#include "eval/material.h"
#include "eval/pawn_structure.h"
#include "eval/king_safety.h"
#include "eval/pieces.h"
#include "eval/root_tables.h"
#include "eval/squares.h"
#include "board/game.h"
#include "board/position.h"
#include "eval/prepare_root.h"

static const int FullAlpha = -30000, FullBeta = 30000;
static const int TempoBonus = 10;          // for the side to move
static const int CheckingRunPercent = 80;  // the total kept on a checking run

// The positional part that brings the total m + v to `percent` of itself (m, the lazy
// part, is added to it later unchanged).
static int ScaleTowardsDraw(int m, int v, int percent) { return (m * (percent - 100) + v * percent) / 100; }

// The fields before pos are exactly the ones cleared in SetUpEvalNode.
constexpr size_t ClearedBytes = sizeof(EvalNode::acc) + sizeof(EvalNode::pawnAcc) + 6 * sizeof(int) +
                                sizeof(EvalNode::unstoppable) + sizeof(EvalNode::rookOpenFiles) +
                                sizeof(EvalNode::minorFiles);
static_assert(offsetof(EvalNode, minorFiles) + sizeof(EvalNode::minorFiles) == ClearedBytes &&
                  offsetof(EvalNode, pos) - ClearedBytes < alignof(Position*),
              "a field added before pos must be cleared in SetUpEvalNode");

static int FirstOf(const Position* pos, int side, int code) {
  const PieceSlots* slots = &pos->slots[code];
  for (int i = 0; i < slots->count; i++) {
    int s = pos->pieceList[side][slots->entry[i]];
    if (s && s != CapturedMark) return s;
  }
  return 0;
}

void SetUpEvalNode(EvalNode* n, Position* pos, PlyState* ps) {
  PrefetchMaterialEntry(pos, ps);
  int afterCaptures = EndgameAfterCaptures[ps->capturedKinds];
  // Field by field: a memset of this size would become a string store.
  for (int g = 0; g < EvalGroupCount; g++) n->acc[g] = n->pawnAcc[g] = 0;
  n->kingAcc = n->drawScale = n->drawFlag = n->attackFlag = n->fixedValue = n->hasFixedValue = 0;
  n->unstoppable[White] = n->unstoppable[Black] = 0;
  n->rookOpenFiles[White] = n->rookOpenFiles[Black] = n->minorFiles[White] = n->minorFiles[Black] = 0;
  n->pos = pos;
  n->ps = ps;
  n->board = pos->board;
  n->side = ps->side;
  n->pe = LookupPawnEntry(pos, ps);
  for (int side = White; side <= Black; side++) {
    int b = side << 3;
    n->king[side] = pos->pieceList[side][0];
    n->queen[side] = FirstOf(pos, side, WQueen | b);
    n->knights[side] = pos->pieceCount[WKnight | b];
    n->bishops[side] = pos->pieceCount[WBishop | b];
    n->rooks[side] = pos->pieceCount[WRook | b];
    n->queens[side] = pos->pieceCount[WQueen | b];
    n->phase[side] = ps->phaseCount[side];
    MaterialCounts* counts = &n->counts[side];
    CountMaterial(pos, ps, side, counts);
    n->lightBishops[side] = counts->light;
    n->darkBishops[side] = counts->dark;
  }
  n->afterCaptures = afterCaptures;
  n->endgame = IsEndgameLike(PhaseCode) || afterCaptures;
  n->pawnEnding = n->phase[White] == 0 && n->phase[Black] == 0;
  n->pawnAcc[GroupPawnStructure] = n->pe->score;
}

int lazyEval(const PlyState* ps) {
  int side = ps->side;
  return ps->material[side] - ps->material[side ^ 1] - DrawContempt[side] + ps->pstSum;
}

// The board key leaves out castling rights and the endgame-after-captures state, which
// the positional value reads; they are mixed into the cache keys (low two bits clear).
static uint32_t CacheSalt(uint32_t flags, int afterCaptures) {
  uint32_t castling = (flags & AllCastling) >> 6;
  return castling * 0x9E3779B8u ^ (afterCaptures ? 0x5BD1E998u : 0u);
}

void PrefetchEvaluation(int side, uint32_t key1, uint32_t flags, int capturedKinds) {
  PrefetchEvalEntry(side, key1 ^ CacheSalt(flags, EndgameAfterCaptures[capturedKinds & 0xFF]));
}

// A side that stands worse and has given check with each of its last five moves, all of
// them reversible, is heading for a perpetual: the total moves towards a draw. Applied
// after the cache, since it depends on the line and not on the position.
static int CheckingRun(const Position* pos, const PlyState* ps, int m, int v) {
  if (m + v >= 0 || ps->ply < 9) return v;
  if (!ps->irreversible || pos->keyPtr - ps->irreversible < 9) return v;
  const PlyState* base = &pos->plies[0];
  for (int k = 1; k <= 9; k += 2) {
    const PlyState* up = ps - k;
    if (up < base || !(up->flags & InCheckFlag)) return v;
  }
  return ScaleTowardsDraw(m, v, CheckingRunPercent);
}

static void UpdateBounds(RunningBounds* b, int side, int v) {
  if (v > b->positionalMax[side]) {
    b->positionalMax[side] = v;
    b->positionalMin[side ^ 1] = -v;
  }
  if (v < b->positionalMin[side]) {
    b->positionalMin[side] = v;
    b->positionalMax[side ^ 1] = -v;
  }
}

// The blocked centre pawns of the opening.
static int BlockedCentrePawns(const EvalNode* n) {
  const int8_t* b = n->board;
  int v = 0;
  if (b[sq::E2] == WPawn && b[sq::E3]) v -= 30;
  if (b[sq::D2] == WPawn && b[sq::D3]) v -= 30;
  if (b[sq::E7] == BPawn && b[sq::E6]) v += 30;
  if (b[sq::D7] == BPawn && b[sq::D6]) v += 30;
  return v;
}

static int LockedPosition(const EvalNode* n) {
  const PawnEntry* e = n->pe;
  if (!(e->flags & PawnLocked)) return 0;
  if (!(e->kingReach[White] & SquareMask[n->king[White]]) || !(e->kingReach[Black] & SquareMask[n->king[Black]]))
    return 0;
  int allPawns = e->openFiles == 0 && e->pawnCount[White] + e->pawnCount[Black] == 16;
  int blockedEnding = n->pawnEnding && !n->unstoppable[White] && !n->unstoppable[Black];
  return allPawns || blockedEnding;
}

// Every term but the centre, summed from White's view.
static int SumTerms(EvalNode* n) {
  if (!IsEndgameLike(PhaseCode)) {
    if (PhaseCode & PhaseOpening) n->acc[GroupRest] += BlockedCentrePawns(n);
  } else {
    EvaluateSpecialEndings(n);
    if (n->drawFlag || n->hasFixedValue) return 0;
  }
  EvaluatePieces(n);
  EvaluatePieceCorrections(n);
  if (n->endgame) EvaluateEndgamePawnTerms(n);
  if (n->pawnEnding) EvaluatePawnEnding(n);
  else if (n->pe->narrowScale) NarrowDrawScale(n, n->pe->narrowScale);
  if (n->drawFlag) return 0;
  EvaluateMaterialEntry(n);
  EvaluateBishopColours(n);
  EvaluateKingAttackPatterns(n);
  EvaluateKingSafety(n);
  if (LockedPosition(n)) NarrowDrawScale(n, 2);
  n->acc[GroupRest] += n->side == White ? TempoBonus : -TempoBonus;
  int kingWeight = OptionWeights[WeightKingSafety];
  int pawnWeight = OptionWeights[n->endgame ? WeightPawnStructureEnd : WeightPawnStructure];
  int king = kingWeight == 100 ? n->kingAcc : n->kingAcc * kingWeight / 100;
  int pawns = 0, sum = 0;
  for (int g = 0; g < EvalGroupCount; g++) {
    pawns += n->pawnAcc[g];
    sum += n->acc[g];
  }
  if (pawnWeight != 100) pawns = pawns * pawnWeight / 100;
  return sum + king + pawns;
}

static void FillBreakdown(const EvalNode* n, int centre, int m, EvalBreakdown* bd) {
  int kingWeight = OptionWeights[WeightKingSafety];
  int pawnWeight = OptionWeights[n->endgame ? WeightPawnStructureEnd : WeightPawnStructure];
  for (int g = 0; g < EvalGroupCount; g++) bd->group[g] = n->acc[g] + n->pawnAcc[g] * pawnWeight / 100;
  bd->group[GroupKingSafety] += n->kingAcc * kingWeight / 100;
  bd->group[GroupCentreAndMobility] += centre;
  if (n->hasFixedValue) {
    for (int g = 0; g < EvalGroupCount; g++) bd->group[g] = 0;
    bd->group[GroupMaterialAndEndings] = n->fixedValue;
  }
  if (n->drawFlag)
    for (int g = 0; g < EvalGroupCount; g++) bd->group[g] = 0;
  bd->lazy = n->side == White ? m : -m;
  bd->drawScale = n->drawScale;
  bd->drawFlag = n->drawFlag;
  bd->attackFlag = n->attackFlag;
}

int EvaluatePosition(Position* pos, PlyState* ps, int m, int alpha, int beta, int* drawFlag, int statsMode,
                     EvalBreakdown* bd) {
  *drawFlag = 0;
  int side = ps->side;
  int fullWindow = alpha == FullAlpha && beta == FullBeta;
  int usable = !fullWindow && !bd;
  int afterCaptures = EndgameAfterCaptures[ps->capturedKinds];
  uint32_t salt = CacheSalt(ps->flags, afterCaptures);
  uint32_t key1 = ps->key1 ^ salt, key2 = ps->key2 ^ salt;
  int stored = 0, attackFlag = 0;
  if (usable && EvalCacheProbe(side, key1, key2, EvalSignature, 0, &stored, &attackFlag)) {
    ps->attackFlag = uint8_t(attackFlag);
    return CheckingRun(pos, ps, m, stored);
  }

  EvalNode n;
  SetUpEvalNode(&n, pos, ps);
  // The pawn-ending bit of the phase code is shown by the breakdown only; no term reads it,
  // and the search's threads leave the shared root value alone.
  if (bd) PhaseCode = (PhaseCode & ~PhasePawnsOnly) | (n.pawnEnding ? PhasePawnsOnly : 0);
  RunningBounds* bounds = &TablesOf(pos)->bounds;
  int s;
  if (usable && EvalCacheProbe(side, key1, key2, EvalSignature, 1, &stored, &attackFlag)) {
    n.attackFlag = attackFlag;
    s = side == White ? stored : -stored;
  } else {
    s = SumTerms(&n);
  }
  if (n.drawFlag) {
    if (statsMode >= 0) {
      int d = -m;
      if (d > bounds->positionalMax[side]) {
        bounds->positionalMax[side] = d;
        bounds->positionalMin[side ^ 1] = -d;
      } else if (d < bounds->positionalMin[side]) {
        bounds->positionalMin[side] = d;
        bounds->positionalMax[side ^ 1] = -d;
      }
    }
    ps->attackFlag = uint8_t(n.attackFlag);
    *drawFlag = 1;
    if (bd) FillBreakdown(&n, 0, m, bd);
    return -m;
  }

  int complete = 1, centre = 0;
  if (n.hasFixedValue) {
    s = n.fixedValue;
  } else {
    int h = LazyMargin / 2;
    int skip = side == White ? (h + bounds->centreMax + s + m < alpha || bounds->centreMin - h + s + m > beta)
                             : (h - bounds->centreMin - s + m < alpha || m - h - bounds->centreMax - s > beta);
    if (skip && !fullWindow && !bd) {
      complete = 0;
    } else {
      centre = CentreAndMobility(&n);
      if (statsMode >= 0) {
        if (centre > bounds->centreMax) bounds->centreMax = centre;
        if (centre < bounds->centreMin) bounds->centreMin = centre;
      }
      s += centre;
    }
  }
  int v = side == White ? s : -s;
  if (n.drawScale) v = ScaleTowardsDraw(m, v, n.drawScale);
  ps->attackFlag = uint8_t(n.attackFlag);
  if (complete) {
    EvalCacheStore(side, key1, key2, EvalSignature, 0, v, n.attackFlag);
  } else if (n.drawScale == 0) {
    // A partial entry keeps the unscaled sum; completing it later adds the centre term.
    EvalCacheStore(side, key1, key2, EvalSignature, 1, v, n.attackFlag);
  }
  v = CheckingRun(pos, ps, m, v);
  if (complete && statsMode >= 0) UpdateBounds(bounds, side, v);
  if (bd) FillBreakdown(&n, centre, m, bd);
  return v;
}

int Evaluate(Position* pos, PlyState* ps, int alpha, int beta, int statsMode) {
  KESTRANE_ASSERT(ps >= pos->plies && ps < pos->plies + PlyStackSize);
  KESTRANE_ASSERT((ps->side == White || ps->side == Black) && alpha <= beta);
  int m = lazyEval(ps);
  int side = ps->side;
  if (ps->ply > 1 && (ps->ply > 6 || MinorPiecesFlag == 0)) {
    const RunningBounds& bounds = TablesOf(pos)->bounds;
    if (bounds.positionalMax[side] + LazyMargin + m < alpha) return m;
    if (bounds.positionalMin[side] - LazyMargin + m > beta) return m;
  }
  int drawFlag = 0;
  int p = EvaluatePosition(pos, ps, m, alpha, beta, &drawFlag, statsMode, nullptr);
  return drawFlag ? 0 : p + m;
}

int EvaluateWithBreakdown(Position* pos, PlyState* ps, EvalBreakdown* bd) {
  *bd = EvalBreakdown{};
  int m = lazyEval(ps);
  int drawFlag = 0;
  int p = EvaluatePosition(pos, ps, m, FullAlpha, FullBeta, &drawFlag, 0, bd);
  bd->total = drawFlag ? 0 : p + m;
  return bd->total;
}

int BreakDownGameRoot(const int8_t board[65], const RootState& state, EvalBreakdown* bd, uint32_t* phaseCode) {
  if (!GameHistory && !AllocateGameHistory()) return 0;
  std::unique_ptr<Position> pos(new (std::nothrow) Position());
  if (!pos) return 0;
  SetGameRoot(board, state);
  LoadRootIntoPosition(pos.get());
  ClearEvalTables();
  PlyState* root = PrepareRoot(pos.get(), &GameHistory[GameLength]);
  ResetRunningBounds(pos.get());
  SetDrawContempt(root->side);
  EvaluateWithBreakdown(pos.get(), root, bd);
  *phaseCode = uint32_t(PhaseCode);
  return 1;
}
