/*
 * Hands out a node's moves one at a time in stages, and node->moveStage keeps the stage between
 * calls. Stored hash moves pass IsStoredMoveSound before they are returned, because a table entry
 * may belong to another position. The move lists are generated only when a stage needs them, and
 * the listsMade bits stop a list from being generated twice. Each PickBest call names a score
 * threshold, so the tactical list is picked once for good captures and again later for the rest.
 * AddHistory keeps the counters that quiet moves are ordered by.
 */
#include "search/move_picker.h"
#include <cstdint>
#include "board/legality.h"
#include "board/move_order.h"
#include "board/movegen.h"
#include "base/engine_values.h"

// The lowest int32, so that no entry is held back by its score.
constexpr int32_t AnyScore = INT32_MIN;
constexpr int32_t GoodCaptureThreshold = -101;   // captures scoring -100 or more
constexpr int32_t KillerThreshold = 0x7FFFFE0A;  // only the current ply's killers
constexpr int32_t QuiesceCaptureThreshold = -100;

int IsStoredMoveSound(const Position* pos, const PlyState* node, Move move) {
  return move != 0 && PieceSide(MovePiece(move)) == node->side &&
         IsMovePlausible(move, pos->board, node->flags, &pos->castling);
}

Move NextMove(Position* pos, PlyState* node) {
  Move move;
  switch (node->moveStage) {
    case 0:
      node->moveStage = 1;
      if (node->hashMove1) {
        if (IsStoredMoveSound(pos, node, node->hashMove1)) return node->hashMove1;
        node->hashMove1 = 0;  // not this position's move: keep the generated lists whole
      }
      [[fallthrough]];
    case 1: {
      node->moveStage = 2;
      // Bits beyond the move word are masked off, and a second move equal to the first is not
      // returned twice.
      const Move second = node->hashMove2 & MoveWordMask;
      if (second && second != node->hashMove1 && IsStoredMoveSound(pos, node, second)) {
        node->triedHashMove2 = second;
        return second;
      }
      [[fallthrough]];
    }
    case 2:
      // Bit 1 marks the tactical list as made and bit 2 the quiet list, so a list made earlier is
      // not generated again.
      if (!(node->listsMade & 1)) GenerateMoves(pos, node, GenTactical, 1);
      move = PickBest(GoodCaptureThreshold, node->tacticalBase);
      if (move) return move;
      // The quiet list is made only after the good captures run out.
      if (!(node->listsMade & 2)) GenerateMoves(pos, node, GenQuiet, 1);
      node->moveStage = 3;
      [[fallthrough]];
    case 3:
      move = PickBest(KillerThreshold, node->quietBase);
      if (move) return move;
      node->moveStage = 4;
      [[fallthrough]];
    case 4:
      move = PickBest(AnyScore, node->tacticalBase);
      if (move) return move;
      node->moveStage = 5;
      [[fallthrough]];
    // Stage 5 and any later stage: the rest of the quiet list, then 0.
    default: return PickBest(AnyScore, node->quietBase);
  }
}

// Quiet checks are looked at when the king attack fired at the first quiescence ply, or
// along a checking run: the side to move was checked before and the opponent stood in check
// one, three and five plies up.
static bool WantQuietChecks(const PlyState* node, int qdepth) {
  if (qdepth >= 0 && node->attackFlag) return true;
  if (node->ply < 6) return false;
  // node[-6] is the same side three moves back, and the ply >= 6 test keeps that index inside the
  // ply stack.
  return node[-6].checkCount[node->side] >= 1 && (node[-1].flags & InCheckFlag) && (node[-3].flags & InCheckFlag) &&
         (node[-5].flags & InCheckFlag);
}

Move NextQuiesceMove(Position* pos, PlyState* node, int qdepth) {
  const bool inCheck = (node->flags & InCheckFlag) != 0;
  if (node->moveStage == 0) {
    node->moveStage = 1;
    if (node->hashMove1) {
      if (IsStoredMoveSound(pos, node, node->hashMove1)) return node->hashMove1;
      node->hashMove1 = 0;
    }
  }
  if (node->moveStage == 1) {
    if (!(node->listsMade & 1)) GenerateMoves(pos, node, GenTactical, 0);
    // In check or with the attack flag set, every capture qualifies; otherwise only those scoring
    // -100 or more.
    const int32_t threshold = inCheck || node->attackFlag ? AnyScore : QuiesceCaptureThreshold;
    const Move move = PickBest(threshold, node->tacticalBase);
    if (move) return move;
    if (!inCheck) {
      // Quiet checks need CombinationQuiesceChecks on and qdepth of -5 or above; otherwise the
      // node ends after its captures.
      if (!CombinationQuiesceChecks || qdepth < -5) return 0;
      // A quiet list already marked as made ends the node here, with no check generation.
      if ((node->listsMade & 2) || !WantQuietChecks(node, qdepth)) return 0;
      GenerateMoves(pos, node, GenQuietChecks, 0);
    }
    node->moveStage = 2;
  }
  return PickBest(AnyScore, node->quietBase);
}

void AddHistory(Position* pos, int side, Move move, int32_t amount) {
  // The low 14 bits index the counter; an index at or past HistorySize is ignored.
  const uint32_t index = move & 0x3FFF;
  if (index >= uint32_t(HistorySize)) return;
  int32_t& counter = pos->history[side][index];
  // The sum is taken in 64 bits, so it cannot overflow before the clamp: a counter of HistoryCap -
  // 16 plus 256 becomes HistoryCap.
  const int64_t sum = int64_t(counter) + amount;
  counter = int32_t(sum > HistoryCap ? HistoryCap : sum < -HistoryCap ? -HistoryCap : sum);
}
