// Legality without making moves: whether a stored move still fits a board, single-piece
// attack tests, and whether a set-up position is playable.
#include <initializer_list>
#include "board/legality.h"
#include "board/geometry.h"
#include "board/castling.h"
#include "board/position.h"

namespace {

// The castling move of `side` on this wing fits: right, king and rook at home, the squares
// they cross or reach empty.
bool CastlingFits(Move move, const int8_t* board, uint32_t flags, int side, const CastlingLayout* layout) {
  const int wingIndex = CastlingWingOf(move);
  const CastlingWing& wing = layout->wing[side][wingIndex];
  if (wing.move == 0 || move != wing.move || (flags & CastleRight[side][wingIndex]) == 0) return false;
  if (board[wing.rookFrom] != WRook + side * BlackBit) return false;
  for (const uint8_t* s = wing.empty; *s; s++)
    if (board[*s] != 0) return false;
  return true;
}

bool PawnMoveFits(Move move, const int8_t* board, int side) {
  int from = MoveFrom(move), to = MoveTo(move);
  bool lastRank = PawnAhead[side][to] == 0;
  if ((MovePromotion(move) != 0) != lastRank) return false;
  if (MoveCaptured(move)) return (LineKindOf(from, to) & (side == White ? 2 : 4)) != 0;
  int ahead = PawnAhead[side][from];
  if (move & MoveDoubleStep) return OnHomeRank(side, from) && board[ahead] == 0 && to == PawnAhead[side][ahead];
  return to == ahead;
}

}  // namespace

int IsMovePlausible(Move move, const int8_t board[65], uint32_t flags, const CastlingLayout* castling) {
  if (move & ~MoveWordMask || move & MoveNull) return 0;
  const int from = MoveFrom(move), to = MoveTo(move);
  const int mover = MovePiece(move), captured = MoveCaptured(move), promotion = MovePromotion(move);
  if (from < 1 || from > 64 || to < 1 || to > 64) return 0;
  if (!IsValidPieceCode(mover) || board[from] != mover) return 0;
  const int side = PieceSide(mover);
  // A Chess960 king may castle onto its rook's square or stay where it is.
  if (move & MoveCastle) return PieceKind(mover) == WKing && CastlingFits(move, board, flags, side, castling);
  if (from == to) return 0;
  if (captured && (!IsValidPieceCode(captured) || PieceKind(captured) == WKing || PieceSide(captured) == side))
    return 0;
  if (promotion && (!IsPawnCode(mover) || !IsValidPieceCode(promotion) || PieceKind(promotion) == WKing ||
                    IsPawnCode(promotion) || PieceSide(promotion) != side))
    return 0;
  if ((move & MoveDoubleStep) && (!IsPawnCode(mover) || captured)) return 0;

  if (move & MoveEnPassant) {
    if (!IsPawnCode(mover) || (flags & EnPassantMask) != uint32_t(to) || board[to] != 0) return 0;
    if (captured != WPawn + (side ^ 1) * BlackBit || board[PawnAhead[side ^ 1][to]] != captured) return 0;
    return PawnMoveFits(move, board, side);
  }
  if (board[to] != captured) return 0;
  if (IsPawnCode(mover)) return PawnMoveFits(move, board, side);
  return !PieceMissesSquare(board, mover, from, to);
}

int PieceMissesSquare(const int8_t board[65], int code, int from, int to) {
  if ((AttackKindBits[code] & LineKindOf(from, to)) == 0) return 1;
  if (!IsSlider(code)) return 0;
  const int step = StepBetween[from][to];
  int s = from + step;
  while (s != to && board[s] == 0) s += step;  // stops at `to` even when it is empty
  return s == to ? 0 : 1;
}

// Whether a set-up position is one the engine can search without breaking its records.
namespace {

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
    if (code < 0 || code > 15 || (code & 7) == 0 || (code & 7) == 4) return 0;
    if (IsPawnCode(code) && (sq <= 8 || sq >= 57)) return 0;
    count[code]++;
    perSide[PieceSide(code)]++;
    if (PieceKind(code) == WKing) king[PieceSide(code)] = sq;
  }
  if (count[WKing] != 1 || count[BKing] != 1) return 0;
  if (perSide[White] > PieceListSize - 1 || perSide[Black] > PieceListSize - 1) return 0;
  for (int code : {3, 5, 6, 7, 11, 13, 14, 15})
    if (count[code] > MaxSlotPieces) return 0;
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
    bool rankFits = state->side == White ? (ep >= 41 && ep <= 48) : (ep >= 17 && ep <= 24);
    if (!rankFits || board[ep] != 0 || board[moved] != (state->side == White ? BPawn : WPawn)) return 0;
  }
  return 1;
}
