// What may cut a main-search node short before its moves (its table entry, the null move,
// multi-cut) and the side searches of a node: the search for a hash move, the
// hash-disagreement search and the singular test.
#include "search/search_pruning.h"
#include <algorithm>
#include "board/position.h"
#include "board/make_move.h"
#include "base/engine_values.h"
#include "eval/eval_tables.h"
#include "search/move_picker.h"
#include "search/node_patterns.h"
#include "search/search.h"
#include "search/search_params.h"

static bool EndgameClass() { return IsEndgameLike(PhaseCode); }

// A threat extension: once per line twice at most, near the root, on the main line only.
static void ExtendForThreat(const Position* pos, const PlyState* node, NodeFrame* f) {
  if (f->lazy >= f->alpha - ThreatExtensionMargin && pos->search.nullDepth + pos->search.verifyDepth + f->ext == 0 &&
      f->extensionCount < MaxThreatExtensions && node->ply < pos->search.rootDepth) {
    f->extensionCount++;
    f->depth++;
  }
}

static bool NullMoveAllowed(const Position* pos, const PlyState* node, const NodeFrame* f) {
  const int side = node->side;
  if (node->flags & (InCheckFlag | ThreatFlag | HashUpperFlag)) return false;
  if (f->depth <= 1 || f->lazy + TablesOf(pos)->bounds.positionalMax[side] <= f->alpha) return false;
  if (node->ply < pos->search.nullMaterialPlyLimit && node->phaseCount[side] == 0) return false;
  // Zugzwang guards: a king with room in the endgame, free pawn moves in pawn endings.
  if (EndgameClass() && !KingHasFreeSquare(pos, node)) return false;
  const bool pawnEnding = node->phaseCount[White] == 0 && node->phaseCount[Black] == 0;
  if ((pawnEnding || node->ply < pos->search.nullMaterialPlyLimit) && !HasTwoFreePawnPushes(pos, node)) return false;
  return true;
}

int NullMoveCutoff(Position* pos, PlyState* node, NodeFrame* f, int* score) {
  if (!NullMoveAllowed(pos, node, f)) return 0;
  const int side = node->side, ply = node->ply;
  node->move = MoveNull;
  PlyState* child = MakeMove(pos, node);
  if (!child) return 0;
  pos->search.nullDepth++;
  int reduced = f->depth - NullMoveReduction;
  if (f->ext == 0 && (f->depth - NullMoveReduction >= pos->search.nullReductionThreshold ||
                      f->lazy + TablesOf(pos)->bounds.positionalMin[side] > f->beta + NullMoveDeepMargin))
    reduced = f->depth - NullMoveReduction - 1;
  const bool ordinaryBeta = f->beta > -MateThreshold && f->beta < MateThreshold;
  const int nullBeta = ordinaryBeta ? f->beta - std::min(ply - 1, NullBetaDropLimit) : f->beta;
  const int s = -Search(pos, child, -nullBeta, -nullBeta + 1, std::max(reduced, 0), 0, f->extensionCount);
  UnmakeMove(pos, node);
  pos->search.nullDepth--;
  if (SearchStopped(pos)) return 0;
  if (s < nullBeta && s <= -MateThreshold) {
    node->flags |= ThreatFlag;
    ExtendForThreat(pos, node, f);
    return 0;
  }
  if (s < nullBeta || f->beta != f->alpha + 1) return 0;
  f->singularTest = false;
  // With no depth left the null move cannot see a queen mate next to the king.
  if (reduced <= 0 && !EndgameClass() && QueenMatePattern(pos, node)) return 0;
  *score = std::max(s, f->beta);
  return 1;
}

int MultiCut(Position* pos, PlyState* node, NodeFrame* f) {
  const int ply = node->ply;
  if (!MultiCutSwitch || f->depth <= 2 || !(node->flags & HashLowerFlag)) return 0;
  if (node->flags & (InCheckFlag | ThreatFlag | SingularFlag)) return 0;
  if (ply >= 2 && ((node[-1].flags | node[-2].flags) & InCheckFlag)) return 0;
  if (f->beta != f->alpha + 1 || f->ext != 0 || QueenMatePattern(pos, node)) return 0;
  int reduced = std::max(f->depth - MultiCutReduction, 0);
  if (reduced >= pos->search.nullReductionThreshold ||
      f->lazy + TablesOf(pos)->bounds.positionalMin[node->side] > f->beta + NullMoveDeepMargin)
    reduced = std::max(reduced - 1, 0);

  int successes = 0, legal = 0;
  Move first = 0, last = 0, move;
  pos->search.multiCutDepth++;
  while (legal < MultiCutMoves && (move = NextMove(pos, node))) {
    node->move = move;
    PlyState* child = MakeMove(pos, node);
    if (!child) continue;
    legal++;
    const int s = SearchChild(pos, child, f->beta, f->beta + 1, reduced, f->extensionCount);
    UnmakeMove(pos, node);
    last = move;
    if (SearchStopped(pos) || s <= -MateThreshold) break;
    if (s > f->beta) {
      if (!first) {
        first = move;
        successes += s >= MateThreshold ? 2 : 1;
      } else {
        successes++;
      }
      if (successes >= 2) break;
    }
  }
  pos->search.multiCutDepth--;
  if (SearchStopped(pos)) return 0;
  if (successes >= 2) {
    f->bestScore = f->beta;
    f->bestMove = first;
    f->multiCutSecond = last;
    f->singularTest = false;
    return 1;
  }
  if (first) node->hashMove1 = first;
  ResetPicker(node);
  return 0;
}

// Searches the node's next moves at `depth` with a null window at `bound` until one beats it;
// that move becomes hash move 1.
static void FindMoveAbove(Position* pos, PlyState* node, const NodeFrame* f, int bound, int depth) {
  Move move;
  while ((move = NextMove(pos, node))) {
    node->move = move;
    PlyState* child = MakeMove(pos, node);
    if (!child) continue;
    const int s = SearchChild(pos, child, bound, bound + 1, depth, f->extensionCount);
    UnmakeMove(pos, node);
    if (SearchStopped(pos)) break;
    if (s > bound) {
      node->hashMove1 = move;
      break;
    }
  }
}

void FindHashMove(Position* pos, PlyState* node, NodeFrame* f) {
  const int depth = std::min(f->depth - SideSearchReduction, f->depth / 2);
  pos->search.verifyDepth++;
  FindMoveAbove(pos, node, f, f->beta, depth);
  pos->search.verifyDepth--;
  ResetPicker(node);
}

void HashDisagreementSearch(Position* pos, PlyState* node, NodeFrame* f) {
  pos->search.verifyDepth++;
  // The first pass goes on after the first move; later passes run the whole list again.
  for (int depth = f->depth % 2 == 0 ? 1 : 2; depth <= f->depth - SideSearchReduction && !SearchStopped(pos);
       depth += 2) {
    FindMoveAbove(pos, node, f, f->alpha, depth);
    ResetPicker(node);
  }
  pos->search.verifyDepth--;
  ResetPicker(node);
}

int IsBestMoveSingular(Position* pos, PlyState* node, NodeFrame* f) {
  const int target = f->bestScore - SingularMargin;
  const int reduced = f->depth - SideSearchReduction;
  const int depth = reduced >= pos->search.nullReductionThreshold ? reduced - 1 : reduced;
  int singular = 1;
  Move move;
  pos->search.singularDepth++;
  ResetPicker(node);
  while ((move = NextMove(pos, node))) {
    if (move == f->bestMove) continue;
    node->move = move;
    PlyState* child = MakeMove(pos, node);
    if (!child) continue;
    const int s = SearchChild(pos, child, target, target + 1, depth, f->extensionCount);
    UnmakeMove(pos, node);
    if (SearchStopped(pos) || s > target) {
      singular = 0;
      break;
    }
  }
  pos->search.singularDepth--;
  return singular;
}

// 1 when the quiet non-pawn move leads to a position seen before on this line: its key is
// pushed on the history for the test.
static bool HashMoveRepeats(Position* pos, const PlyState* node, Move move) {
  if (!IsQuietNonPawnMove(move)) return false;
  const int piece = MovePiece(move);
  const uint32_t key = node->key2 ^ ZobristKey2[piece][MoveFrom(move)] ^ ZobristKey2[piece][MoveTo(move)];
  pos->keyPtr[1] = key;
  pos->keyPtr++;
  const bool repeats = IsRepetition(pos, node->irreversible, key, 1) != 0;
  pos->keyPtr--;
  return repeats;
}

static bool ProbeEntry(const PlyState* node, TransEntry* entry) {
  return ReadTransEntry(TransSlotA(node->side, node->key1), node->key2, entry) ||
         ReadTransEntry(TransSlotB(node->side, node->key1), node->key2, entry);
}

// The table probe: the entry gives the hash moves, flags and extensions, and may end the node
// (true, with f->bestScore and f->bestMove).
static bool UseTableEntry(Position* pos, PlyState* node, NodeFrame* f) {
  TransEntry& e = f->entry;
  if (!ProbeEntry(node, &e)) return false;
  if (e.move && !IsStoredMoveSound(pos, node, e.move)) return false;  // another position's entry
  if (node->ply <= 2 && (IsRepetition(pos, node->irreversible, node->key2, 1) || HashMoveRepeats(pos, node, e.move)))
    return false;
  if (ReversiblePlies(pos, node) + EntryDepth(e) >= 100) return false;
  node->hashMove1 = e.move;
  node->hashMove2 = e.move2 & TransMove2Mask;
  if (e.data & TransThreatBit) {
    node->flags |= ThreatFlag;
    ExtendForThreat(pos, node, f);
  }
  if (!EntryTrusted(e)) return false;
  const int entryDepth = EntryDepth(e), score = EntryScore(e);
  if (entryDepth > 0 && EntryIsUpper(e)) node->flags |= HashUpperFlag;
  if (entryDepth > 0 && EntryIsLower(e)) node->flags |= HashLowerFlag;
  if (e.move2 & TransSingularBit) {
    node->flags |= SingularFlag;
    f->singularTest = false;
    if (SingularSwitch && node->ply < pos->search.singularPlyLimit &&
        pos->search.nullDepth + pos->search.verifyDepth + f->ext == 0) {
      f->depth++;
      f->singularExt = 1;
    }
  }
  if (f->depth > entryDepth) return false;
  // A result that depends on a repetition the hash move walks into is not taken for a cut-off.
  if (score != 0 && HashMoveRepeats(pos, node, e.move) &&
      ((EntryIsUpper(e) && score < 0) || (EntryIsLower(e) && score > 0) || EntryIsExact(e)))
    return false;
  f->entryDeep = true;
  if (EntryIsLower(e)) {
    f->alpha = std::max(f->alpha, score);
    if (score < f->beta) return false;
    f->bestScore = score;
  } else if (EntryIsUpper(e)) {
    f->beta = std::min(f->beta, score);
    if (score > f->alpha) return false;
    f->bestScore = score;
  } else {
    f->bestScore = ScoreFromTrans(score, node->ply);
  }
  f->bestMove = e.move;
  return true;
}

EarlyCut CutBeforeMoves(Position* pos, PlyState* node, NodeFrame* f, int allowNull) {
  if (UseTableEntry(pos, node, f)) return CutByEntry;
  bool cut = false;
  int nullScore;
  if (allowNull && NullMoveCutoff(pos, node, f, &nullScore)) {
    f->bestScore = nullScore;
    f->bestMove = 0;
    cut = true;
  }
  if (SearchStopped(pos)) return CutStopped;
  if (!cut) cut = MultiCut(pos, node, f);
  if (SearchStopped(pos)) return CutStopped;
  if (!cut && f->depth > SideSearchMinDepth && !node->hashMove1) FindHashMove(pos, node, f);
  if (SearchStopped(pos)) return CutStopped;
  return cut ? CutByPruning : NoCut;
}
