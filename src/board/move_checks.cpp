// Whether a stored move still fits a board, and single-piece attack tests.
#include "board/move_checks.h"
#include "board/geometry.h"
#include "board/movegen_write.h"

namespace {

// Accepts 1 to 15 with the low three bits neither 0 nor 4, so the codes 4, 8 and 12 fail.
bool ValidPieceCode(int code) { return code > 0 && code < 16 && (code & 7) != 0 && (code & 7) != 4; }

// The castling move of `side` on this wing fits: right, king and rook at home, the squares
// they cross or reach empty.
bool CastlingFits(Move move, const int8_t* board, uint32_t flags, int side, const CastlingLayout* layout) {
  const int wingIndex = CastlingWingOf(move);
  const CastlingWing& wing = layout->wing[side][wingIndex];
  // Equality with the wing's move fixes from and to. The king's presence follows from the caller's
  // board[from] test, and a wing whose move is 0 has no castling.
  if (wing.move == 0 || move != wing.move || (flags & CastleRight[side][wingIndex]) == 0) return false;
  if (board[wing.rookFrom] != WRook + side * BlackBit) return false;
  // The empty-square list ends at 0, which is never a board square.
  for (const uint8_t* s = wing.empty; *s; s++)
    if (board[*s] != 0) return false;
  return true;
}

bool PawnMoveFits(Move move, const int8_t* board, int side) {
  int from = MoveFrom(move), to = MoveTo(move);
  bool lastRank = PawnAhead[side][to] == 0;
  // A promotion is required on the last rank and refused anywhere else.
  if ((MovePromotion(move) != 0) != lastRank) return false;
  // A capture is judged only by the side's bit of LineKindOf, with no distance test.
  if (MoveCaptured(move)) return (LineKindOf(from, to) & (side == White ? 2 : 4)) != 0;
  int ahead = PawnAhead[side][from];
  if (move & MoveDoubleStep)
    return OnHomeRank(side, from) && board[ahead] == 0 && to == PawnAhead[side][ahead];
  return to == ahead;
}

}  // namespace

int IsMovePlausible(Move move, const int8_t board[65], uint32_t flags, const CastlingLayout* castling) {
  if (move & ~MoveWordMask || move & MoveNull) return 0;
  const int from = MoveFrom(move), to = MoveTo(move);
  const int mover = MovePiece(move), captured = MoveCaptured(move), promotion = MovePromotion(move);
  if (from < 1 || from > 64 || to < 1 || to > 64) return 0;
  if (!ValidPieceCode(mover) || board[from] != mover) return 0;
  const int side = PieceSide(mover);
  // A Chess960 king may castle onto its rook's square or stay where it is.
  if (move & MoveCastle) return PieceKind(mover) == WKing && CastlingFits(move, board, flags, side, castling);
  // Tested after castling, since a castling king may keep its square.
  if (from == to) return 0;
  if (captured && (!ValidPieceCode(captured) || PieceKind(captured) == WKing || PieceSide(captured) == side)) return 0;
  if (promotion && (!IsPawnCode(mover) || !ValidPieceCode(promotion) || PieceKind(promotion) == WKing ||
                    IsPawnCode(promotion) || PieceSide(promotion) != side))
    return 0;
  if ((move & MoveDoubleStep) && (!IsPawnCode(mover) || captured)) return 0;

  if (move & MoveEnPassant) {
    // The captured pawn stands one step behind the en passant square from its own side, for
    // example on e5 when White takes on e6.
    if (!IsPawnCode(mover) || (flags & EnPassantMask) != uint32_t(to) || board[to] != 0) return 0;
    if (captured != WPawn + (side ^ 1) * BlackBit || board[PawnAhead[side ^ 1][to]] != captured) return 0;
    return PawnMoveFits(move, board, side);
  }
  // A quiet move thus needs an empty target, and a capture needs exactly the recorded piece.
  if (board[to] != captured) return 0;
  if (IsPawnCode(mover)) return PawnMoveFits(move, board, side);
  return !PieceMissesSquare(board, mover, from, to);
}

int PieceMissesSquare(const int8_t board[65], int code, int from, int to) {
  // Returns 1 when the piece cannot reach `to`. Non-sliders are settled by the line-kind mask
  // alone.
  if ((AttackKindBits[code] & LineKindOf(from, to)) == 0) return 1;
  if (!IsSlider(code)) return 0;
  const int step = StepBetween[from][to];
  int s = from + step;
  while (s != to && board[s] == 0) s += step;  // stops at `to` even when it is empty
  return s == to ? 0 : 1;
}

