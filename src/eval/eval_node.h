// The working record of one EvaluatePosition call, shared by the files of the terms (set up
// by SetUpEvalNode in eval/evaluate.cpp).
#pragma once
#include <cstdint>
#include "board/position.h"
#include "eval/root_tables.h"
#include "eval/material.h"
#include "eval/eval_tables.h"
#include "eval/squares.h"

// Term groups of one evaluation, filled only when asked for (the eval command).
enum EvalGroup {
  GroupPieces,
  GroupPawnStructure,
  GroupPassedPawns,
  GroupKingSafety,
  GroupMaterialAndEndings,
  GroupCentreAndMobility,
  GroupRest,
  EvalGroupCount
};

struct EvalBreakdown {
  int group[EvalGroupCount];  // White's view, after the option weights
  int lazy;                   // material and piece-square sum with contempt, White's view
  int drawScale;              // percent applied to the total, 0 none
  int drawFlag;               // a dead draw: the evaluation is 0
  int attackFlag;
  int total;  // Evaluate with the full window, side to move's view
};

inline constexpr const char* EvalGroupName[EvalGroupCount] = {
    "Pieces", "Pawn structure", "Passed pawns", "King safety", "Material table and endings", "Centre and mobility",
    "Rest",
};

struct EvalNode {
  // Written by the terms; SetUpEvalNode clears these and sets all fields after them.
  // White's view. Terms that pass through the "Pawn Structure" weight go to pawnAcc,
  // king safety to kingAcc (the "King Safety" weight), all others to acc.
  int acc[EvalGroupCount];
  int pawnAcc[EvalGroupCount];
  int kingAcc;
  int drawScale;  // percent, 0 none
  int drawFlag;
  int attackFlag;
  int fixedValue, hasFixedValue;
  int unstoppable[2];        // unstoppable passers found by the pawn terms
  uint8_t rookOpenFiles[2];  // files of rooks on open files
  uint8_t minorFiles[2];     // pawnless files of minors defended by a pawn
  Position* pos;
  PlyState* ps;
  const PawnEntry* pe;
  const int8_t* board;
  int side;  // side to move
  int king[2];
  int queen[2];  // first queen square, 0 when none
  int knights[2], bishops[2], rooks[2], queens[2];
  int lightBishops[2], darkBishops[2];
  MaterialCounts counts[2];  // as the material table reads them
  int phase[2];
  int endgame;        // an endgame-like root class, or the endgame after captures
  int afterCaptures;  // EndgameAfterCaptures of the node
  int pawnEnding;     // kings and pawns only
};

inline int AttackCount(const EvalNode* n, int side, int s) { return n->pos->attacks[side].cell[s].count; }
inline int IsCode(const EvalNode* n, int s, int code) { return s >= 1 && s <= 64 && n->board[s] == code; }
// Whether `side` has a piece of `kind` on square x named from us's view (x as written for
// White, mirrored when us is Black).
inline int NamedHas(const EvalNode* n, int us, int side, int kind, int x) {
  return n->board[SideSquare(us, x)] == OwnPiece(side, kind);
}

// Composes a drawishness percentage into the node's: p when there is none yet, else
// drawScale * p / 100, at least 1.
inline void NarrowDrawScale(EvalNode* n, int p) {
  if (n->drawScale == 0) {
    n->drawScale = p;
    return;
  }
  int v = n->drawScale * p / 100;
  n->drawScale = v < 1 ? 1 : v;
}
