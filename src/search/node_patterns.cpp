/*
 * Board and attack-table tests for the search, covering threats, mate patterns around the king,
 * checks, extensions and repetitions. Every test reads pos->attacks[side].cell[sq], which holds
 * the count of attackers, their from squares and how many of them are sliders. Each test also
 * walks the piece lists, where entry 0 holds the king, a zero entry ends the list and a captured
 * piece keeps its place as CapturedMark. ComputeExtension measures material drift against
 * RootBalance, which it reads but does not set. IsRepetition compares keys back from pos->keyPtr
 * to the last irreversible move.
 */
#include "search/node_patterns.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "board/geometry.h"
#include "board/legality.h"
#include "board/piece_values.h"
#include "eval/eval_tables.h"
#include "eval/prepare_root.h"
#include "search/search_params.h"

// RootBalance is the white-minus-black material that the extension drift is measured from;
// RepetitionShift scales the ply in RepetitionScore.
int32_t RootBalance, RepetitionShift = 1;

int ThreatGain(const Position* pos, const PlyState* node) {
  const int side = node->side, other = side ^ 1;
  const AttackTable& own = pos->attacks[side];
  // Attacking any square next to the opponent's king returns 2110 at once; otherwise the result is
  // the value of the most valuable attacked enemy piece, or 0 when none is attacked.
  for (const uint8_t* t = KingTargets[pos->pieceList[other][0]]; *t; t++)
    if (own.cell[*t].count) return 2110;
  int gain = 0;
  for (int i = 1; pos->pieceList[other][i]; i++) {
    const int sq = pos->pieceList[other][i];
    if (sq == CapturedMark || !own.cell[sq].count) continue;
    const int value = PieceValue[pos->board[sq]];
    if (value > gain) gain = value;
  }
  return gain;
}

// 1 when a slider attacking the piece's square lies on the same line, past the piece from target:
// the step from that slider to the piece equals the step from the piece to target.
static int HasBackingSlider(const Position* pos, int side, int piece, int target) {
  const AttackCell& cell = pos->attacks[side].cell[piece];
  const int step = StepBetween[piece][target];
  for (int i = 0; i < cell.count; i++) {
    const int a = cell.from[i];
    if (IsSlider(pos->board[a]) && StepBetween[a][piece] == step) return 1;
  }
  return 0;
}

int QueenMatePattern(const Position* pos, const PlyState* node) {
  const int side = node->side, other = side ^ 1;
  const int queen = other == White ? WQueen : BQueen;
  for (const uint8_t* t = KingTargets[pos->pieceList[side][0]]; *t; t++) {
    const int sq = *t;
    const AttackCell& enemy = pos->attacks[other].cell[sq];
    // Only empty squares next to the moving side's king are tested, and only when an enemy slider
    // hits them and at most one of the side's own pieces covers them.
    if (pos->board[sq] != 0 || enemy.sliders < 1 || pos->attacks[side].cell[sq].count > 1) continue;
    for (int j = 0; j < enemy.count; j++) {
      const int a = enemy.from[j];
      if (pos->board[a] != queen) continue;
      // A queen there counts when a second enemy piece also hits the square or a slider backs the
      // queen along the line to it.
      if (enemy.count >= 2 || HasBackingSlider(pos, other, a, sq)) return 1;
    }
  }
  return 0;
}

int KingHasFreeSquare(const Position* pos, const PlyState* node) {
  const int side = node->side;
  for (const uint8_t* t = KingTargets[pos->pieceList[side][0]]; *t; t++) {
    const int code = pos->board[*t];
    // The side's own pieces block the king; an empty or enemy-held square is free when the
    // opponent does not attack it.
    if (code && PieceSide(code) == side) continue;
    if (!pos->attacks[side ^ 1].cell[*t].count) return 1;
  }
  return 0;
}

int HasTwoFreePawnPushes(const Position* pos, const PlyState* node) {
  const int side = node->side;
  const int pawn = side == White ? WPawn : BPawn;
  int free = 0;
  for (int i = 1; pos->pieceList[side][i]; i++) {
    const int sq = pos->pieceList[side][i];
    if (sq == CapturedMark || pos->board[sq] != pawn) continue;
    const int push = PawnAhead[side][sq];
    // A pawn whose push square is empty and unattacked counts; the second such pawn ends the scan
    // with 1.
    if (push && pos->board[push] == 0 && !pos->attacks[side ^ 1].cell[push].count && ++free >= 2) return 1;
  }
  return 0;
}

int SliderBehind(const Position* pos, int side, int from, int to) {
  // With no slider among the side's attackers of `from`, nothing can stand behind it, so the scan
  // of the attackers is skipped.
  if (pos->attacks[side].cell[from].sliders < 1) return 0;
  return HasBackingSlider(pos, side, from, to);
}

int GivesDirectCheck(const Position* pos, const PlyState* node, Move move) {
  const int king = pos->pieceList[node->side ^ 1][0];
  // The piece after the move (the promoted piece for a promotion) is tested from the target
  // square, and a 0 from PieceMissesSquare counts as check.
  return PieceMissesSquare(pos->board, MoveResultPiece(move), MoveTo(move), king) == 0;
}

// The king-step distance: files 2 apart and ranks 1 apart give max(2, 1) = 2.
static int KingDistance(int a, int b) {
  return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b)));
}

int QuietCheckWorthSearching(const Position* pos, const PlyState* node, Move move) {
  const int side = node->side, other = side ^ 1;
  const int from = MoveFrom(move), to = MoveTo(move);
  const int defenders = pos->attacks[other].cell[to].count;
  // An undefended target is always worth it and two or more defenders never are; with one defender
  // the square must touch the enemy king, and the check needs a second attacker of the mover or,
  // for a piece that is not a knight, a slider behind it on the line.
  if (defenders == 0) return 1;
  if (defenders >= 2) return 0;
  if (KingDistance(to, pos->pieceList[other][0]) != 1) return 0;
  if (pos->attacks[side].cell[to].count >= 2) return 1;
  return PieceKind(MovePiece(move)) != PieceKind(WKnight) && SliderBehind(pos, side, from, to);
}

int ComputeExtension(const Position* pos, const PlyState* node, int depth, int alpha, int lazy) {
  const int ply = node->ply;
  // There is no extension at the root or when depth plus ply reaches maxSearchPly.
  if (depth + ply >= pos->search.maxSearchPly || ply == 0) return 0;
  const Move last = node[-1].move;
  const int balance = node->material[White] - node->material[Black];
  const int drift = std::abs(balance - RootBalance);
  const bool grandparentInCheck = ply >= 2 && (node[-2].flags & InCheckFlag);

  if (node->flags & InCheckFlag) {
    const int to = MoveTo(last);
    // The piece on the last target is the piece that moved (no promotion), and it is worth at
    // least HeavyPieceValue.
    const bool heavyChecker = PieceValue[pos->board[to] & 15] >= HeavyPieceValue && pos->board[to] == MovePiece(last);
    if (ply <= CheckExtensionPlyLimit || heavyChecker) {
      // With no hanging piece, a check extends after a check two plies up or when the material is
      // within MaxExtensionDrift of the root; with a hanging piece, only up to ply 4.
      if (!node->hangingFlag) {
        if (grandparentInCheck || drift <= MaxExtensionDrift) return 1;
      } else if (ply <= 4) {
        return 1;
      }
    }
    // A side checked again two plies after an earlier check always extends.
    if (grandparentInCheck) return 1;
  }
  if (node->hangingFlag || drift > MaxExtensionDrift) return 0;

  const bool quietLine = pos->search.nullDepth + pos->search.verifyDepth == 0;
  const bool noPieces = node->phaseCount[White] == 0 && node->phaseCount[Black] == 0;
  // A recapture on the same square of an equal-valued piece, with the balance back at the root's
  // and no null or verification search running, extends 1, or 3 when the switch is on and it
  // leaves a pawn ending from a root that had pieces.
  if ((last & MoveTacticalMask) && balance == RootBalance && quietLine && ply >= 2) {
    const Move previous = node[-2].move;
    if (MoveCaptured(previous) && MoveTo(previous) == MoveTo(last) &&
        PieceValue[MoveCaptured(previous)] == PieceValue[MoveCaptured(last)]) {
      const PlyState* root = node - ply;
      const bool rootHadPieces = root->phaseCount[White] + root->phaseCount[Black] > 0;
      return PawnEndingExtensionSwitch && noPieces && rootHadPieces ? 3 : 1;
    }
  }
  // A capture of a phase-counting piece that leaves no pieces extends by 1.
  if (PawnEndingExtensionSwitch && PhaseWeight[MoveCaptured(last)] > 0 && quietLine && noPieces) return 1;

  const int side = node->side;
  // The pawn-push test below runs only when the lazy score reaches alpha plus the side's
  // positionalMin.
  if (lazy < alpha + TablesOf(pos)->bounds.positionalMin[side]) return 0;
  // A pawn of the opponent on its seventh rank, as well supported as attacked on its square
  // and on the promotion square.
  const int pusher = side ^ 1;
  const int to = MoveTo(last);
  if (!IsPawnCode(MovePiece(last)) || RankOf(to) != (pusher == White ? 7 : 2)) return 0;
  const int promotionSquare = to + (pusher == White ? 8 : -8);
  // The promotion square must be empty, or the pawn cannot advance.
  if (pos->board[promotionSquare] != 0) return 0;
  const AttackTable& own = pos->attacks[pusher];
  const AttackTable& other = pos->attacks[side];
  return own.cell[to].count >= other.cell[to].count &&
         own.cell[promotionSquare].count >= other.cell[promotionSquare].count;
}

int IsRepetition(const Position* pos, const uint32_t* irreversible, uint32_t key, int count) {
  int seen = 0;
  const ptrdiff_t reversible = pos->keyPtr - irreversible;
  // Only every second key is compared, starting 4 back, so every compared position has the same
  // side to move. A count of 1 needs one earlier match and 2 needs two. When 6 keys lie back to
  // the irreversible one, back = 4 and back = 6 are the ones compared.
  for (ptrdiff_t back = 4; back <= reversible; back += 2) {
    if (pos->keyPtr[-back] == key && ++seen >= count) return 1;
  }
  return 0;
}

int RepetitionScore(const PlyState* node) {
  // A side in check scores a repetition -(ply >> RepetitionShift), and a side whose opponent stood
  // in check one ply up scores the positive value: at ply 10 with a shift of 1 these are -5 and 5.
  if (node->flags & InCheckFlag) return -(node->ply >> RepetitionShift);
  if (node->ply > 0 && (node[-1].flags & InCheckFlag)) return node->ply >> RepetitionShift;
  return 0;
}
