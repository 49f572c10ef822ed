/*
 * Builds the root ply state from a position whose board, lists and attack tables are already in
 * place. SetupRootPly first trims the castling rights through FitCastling and resets side, ply and
 * the move fields of every stack entry. It then sums material, phase, signature and piece-square
 * values over the board into plies[0] and points the move-list windows at the start of both move
 * stacks. It starts a key history only when keyPtr is null.
 */
#include "board/root_ply.h"

#include "board/castling.h"
#include "board/keys.h"
#include "board/piece_square_table.h"
#include "board/piece_values.h"

namespace {

// Rights that the position's layout does not back: the layout with the rooks in the corners
// is taken instead, and rights that still have no rook are dropped.
uint32_t FitCastling(Position* pos, uint32_t flags) {
  // Rights that the current layout backs are returned untouched and pos->castling is not rebuilt.
  if (CastlingRightsFit(pos, flags)) return flags;
  // The rebuilt layout replaces pos->castling, and a wing left with a zero move loses its right.
  BuildCastlingLayout(&pos->castling, pos->board, RootState{White, flags, {}});
  for (int owner = White; owner <= Black; owner++)
    for (int wing = 0; wing < 2; wing++)
      if (pos->castling.wing[owner][wing].move == 0) flags &= ~CastleRight[owner][wing];
  return flags;
}

}  // namespace

PlyState* SetupRootPly(Position* pos, int side, uint32_t flags) {
  // Only the low bit is kept, so any integer becomes 0 or 1.
  side &= 1;
  flags = FitCastling(pos, flags);
  for (int i = 0; i < PlyStackSize; i++) {
    PlyState* entry = &pos->plies[i];
    // Entry 0 gets side, entry 1 the other side, entry 2 side again, and so on.
    entry->side = int8_t(side ^ (i & 1));
    entry->ply = uint8_t(i);
    entry->move = 0;
    entry->bestMove = 0;
    entry->hashMove1 = 0;
    entry->hashMove2 = 0;
    entry->triedHashMove2 = 0;
  }
  PlyState* root = &pos->plies[0];
  int ownKing = pos->pieceList[side][0];
  bool inCheck = pos->attacks[side ^ 1].cell[ownKing].count != 0;
  // Only the en-passant and castling bits of flags pass through. The check bit is recomputed from
  // the opponent's attacks on the king square, list entry 0.
  root->flags = (flags & (EnPassantMask | AllCastling)) | (inCheck ? InCheckFlag : 0);
  ComputeKeys(pos->board, &root->key1, &root->key2);
  ComputePawnKeys(pos->board, &root->pawnKey1, &root->pawnKey2);

  int material[2] = {0, 0}, phase[2] = {0, 0}, pst[2] = {0, 0};
  uint32_t signature[2] = {0, 0};
  int men = 0;
  for (int sq = 1; sq <= 64; sq++) {
    int code = pos->board[sq];
    if (code <= 0) continue;
    int owner = PieceSide(code);
    men++;
    if (PieceKind(code) != WKing) material[owner] += PieceValue[code];
    phase[owner] += PhaseWeight[code];
    signature[owner] += PieceSignatureWeight(code, sq);
    pst[owner] += PieceSquareTable[code][sq];
  }
  for (int s = 0; s < 2; s++) {
    root->material[s] = material[s];
    // The phase total is stored in 8 bits.
    root->phaseCount[s] = uint8_t(phase[s]);
    root->signature[s] = signature[s];
    root->checkCount[s] = 0;
  }
  root->checkCount[side] = inCheck ? 1 : 0;
  root->menCount = uint8_t(men);
  root->capturedKinds = 0;
  // For example White 120 and Black 90 give 30 with White to move and -30 with Black to move.
  root->pstSum = pst[side] - pst[side ^ 1];

  root->quietBase = root->quietCursor = pos->quietStack;
  root->tacticalBase = root->tacticalCursor = pos->tacticalStack;
  root->listsMade = 0;
  root->moveStage = 0;
  root->moveTotal = 0;
  root->legalCount = 0;
  root->attackFlag = 0;

  // An existing history is kept and the root continues from it. Either way, irreversible points at
  // the current entry.
  if (pos->keyPtr == nullptr) {
    pos->keyPtr = pos->keyBuffer;
    pos->keyBuffer[0] = root->key2;
  }
  root->irreversible = pos->keyPtr;
  return root;
}
