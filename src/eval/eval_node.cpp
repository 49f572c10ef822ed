// Setting up the working record of one evaluation from the position and its ply state.
#include "eval/eval_node.h"
#include <cstddef>
#include "eval/material.h"
#include "eval/pawn_hash.h"
#include "eval/root_tables.h"

// The fields before pos are exactly the ones cleared in SetUpEvalNode.
constexpr size_t ClearedBytes = sizeof(EvalNode::acc) + sizeof(EvalNode::pawnAcc) + 6 * sizeof(int) +
                                sizeof(EvalNode::unstoppable) + sizeof(EvalNode::rookOpenFiles) +
                                sizeof(EvalNode::minorFiles);
// The cleared fields must end exactly at ClearedBytes, with no padding among them, and pos must
// start within its alignment padding after them. A field inserted before pos therefore breaks the
// assert until the clearing code and the size sum take it in.
static_assert(offsetof(EvalNode, minorFiles) + sizeof(EvalNode::minorFiles) == ClearedBytes &&
                  offsetof(EvalNode, pos) - ClearedBytes < alignof(Position*),
              "a field added before pos must be cleared in SetUpEvalNode");

// Walks the slot list of one piece code and returns the first square that is neither 0 nor
// CapturedMark. It returns 0 when the list is empty or every slot holds a captured piece.
static int FirstOf(const Position* pos, int side, int code) {
  const PieceSlots* slots = &pos->slots[code];
  for (int i = 0; i < slots->count; i++) {
    int s = pos->pieceList[side][slots->entry[i]];
    if (s && s != CapturedMark) return s;
  }
  return 0;
}

void SetUpEvalNode(EvalNode* n, Position* pos, PlyState* ps) {
  // The material entry's load is started first, so it can run while the rest of the record is
  // filled in.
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
  // The pawn entry has to be in place before the final line, which seeds the pawn-structure group
  // from its score.
  n->pe = LookupPawnEntry(pos, ps);
  for (int side = White; side <= Black; side++) {
    // A side's piece code is the White code OR side << 3. For Black b = 8, so WQueen | 8 selects
    // Black's queens.
    int b = side << 3;
    // Slot 0 of a side's piece list is read as its king square.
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
  // The endgame flag is set either by an endgame-like root phase class or by the
  // endgame-after-captures state of this node.
  n->endgame = IsEndgameLike(PhaseCode) || afterCaptures;
  // Both phase counts at zero is what marks a pawn ending here.
  n->pawnEnding = n->phase[White] == 0 && n->phase[Black] == 0;
  // Seeded after the clearing loop, so the pawn entry's score is scaled by the pawn-structure
  // weight together with the other pawnAcc terms.
  n->pawnAcc[GroupPawnStructure] = n->pe->score;
}
