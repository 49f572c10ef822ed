// Whether a set-up position is one the engine can search without breaking its records.
#include "board/playable.h"
#include "board/castling.h"
#include "board/move_checks.h"
#include "board/position.h"

#include <initializer_list>

namespace {

// A piece of `side` counts as attacking `target` unless PieceMissesSquare says it misses the
// target on this board.
bool Attacks(const int8_t board[65], int side, int target) {
  for (int sq = 1; sq <= 64; sq++) {
    int code = board[sq];
    if (code > 0 && PieceSide(code) == side && !PieceMissesSquare(board, code, sq, target)) return true;
  }
  return false;
}

}  // namespace

int IsPlayablePosition(const int8_t board[65], const RootState* state) {
  if (state->side != White && state->side != Black) return 0;
  int count[16] = {};
  int perSide[2] = {0, 0};
  int king[2] = {0, 0};
  for (int sq = 1; sq <= 64; sq++) {
    int code = board[sq];
    if (code == 0) continue;
    // Kinds 0 and 4 are not piece codes. For example, 8 and 12 are rejected, as is anything
    // outside 1..15.
    if (code < 0 || code > 15 || (code & 7) == 0 || (code & 7) == 4) return 0;
    // Pawns may not stand on the first rank (1-8) or the last rank (57-64).
    if (IsPawnCode(code) && (sq <= 8 || sq >= 57)) return 0;
    count[code]++;
    perSide[PieceSide(code)]++;
    if (PieceKind(code) == WKing) king[PieceSide(code)] = sq;
  }
  if (count[WKing] != 1 || count[BKing] != 1) return 0;
  // BuildPieceLists holds a king and at most 15 others per side, so 16 pieces per side is the
  // limit.
  if (perSide[White] > PieceListSize - 1 || perSide[Black] > PieceListSize - 1) return 0;
  // These are the slot-tracked codes, capped so that BuildPieceLists never leaves one out of its
  // slots.
  for (int code : {3, 5, 6, 7, 11, 13, 14, 15})
    if (count[code] > MaxSlotPieces) return 0;
  // The side not to move must not be in check.
  if (Attacks(board, state->side, king[state->side ^ 1])) return 0;

  // Rights and the en-passant square must match the board, or make would move pieces that are not there.
  uint32_t flags = state->flags;
  if (flags & AllCastling) {
    CastlingLayout castling;
    BuildCastlingLayout(&castling, board, *state);
    for (int side = White; side <= Black; side++)
      for (int wing = 0; wing < 2; wing++)
        if ((flags & CastleRight[side][wing]) && castling.wing[side][wing].move == 0) return 0;
  }
  int ep = flags & EnPassantMask;
  if (ep) {
    int moved = state->side == White ? ep - 8 : ep + 8;
    // For example, with White to move, ep 44 (d6) needs a black pawn on 36 (d5).
    bool rankFits = state->side == White ? (ep >= 41 && ep <= 48) : (ep >= 17 && ep <= 24);
    if (!rankFits || board[ep] != 0 || board[moved] != (state->side == White ? BPawn : WPawn)) return 0;
  }
  return 1;
}
