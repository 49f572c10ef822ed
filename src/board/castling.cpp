/*
 * Builds castling wings from king and rook squares: each wing gets the king's castling move word,
 * the rook's start and end squares and its empty and safe lists, and the kept masks drop rights on
 * moves from or onto those squares. StandardCastling uses e-file kings and corner rooks;
 * BuildCastlingLayout reads a board and root state.
 */
#include "board/castling.h"

namespace {

constexpr int BackRankOf(int side) { return side == White ? 1 : 8; }
constexpr int SquareAt(int file, int rank) { return file + 8 * (rank - 1); }
constexpr int FileAt(int sq) { return (sq - 1) % 8 + 1; }

// One wing for a king and rook on the side's back rank.
constexpr CastlingWing MakeWing(int side, int wing, int king, int rook) {
  CastlingWing w{};
  const int rank = BackRankOf(side);
  const int kingTo = SquareAt(wing == KingSideWing ? 7 : 3, rank);
  const int rookTo = SquareAt(wing == KingSideWing ? 6 : 4, rank);
  w.move = MakeMoveWord(king, kingTo, WKing + side * BlackBit) | MoveCastle;
  w.rookFrom = uint8_t(rook);
  w.rookTo = uint8_t(rookTo);
  // Once the rook has gone to the d-file, a rook or queen in the corner beside a b-file rook
  // sees the king on c1.
  w.shield = uint8_t(wing == QueenSideWing && FileAt(rook) == 2 ? rook - 1 : 0);
  // At most seven squares each (a king from a1 to g1); the last byte ends the list.
  int empty = 0, safe = 0;
  // For White's standard queen side, king 5 to 3 and rook 1 to 4, this loop makes safe 3, 4, 5 and
  // empty 3, 4; the rook loop then adds only 2.
  const int low = king < kingTo ? king : kingTo, high = king < kingTo ? kingTo : king;
  for (int sq = low; sq <= high; sq++) {
    if (safe < 7) w.safe[safe++] = uint8_t(sq);
    if (sq != king && sq != rook && empty < 7) w.empty[empty++] = uint8_t(sq);
  }
  const int rookLow = rook < rookTo ? rook : rookTo, rookHigh = rook < rookTo ? rookTo : rook;
  for (int sq = rookLow; sq <= rookHigh; sq++) {
    // Squares the first loop covered are skipped, so none is listed twice.
    if (sq == king || sq == rook || (sq >= low && sq <= high) || empty >= 7) continue;
    w.empty[empty++] = uint8_t(sq);
  }
  return w;
}

constexpr void AddWing(CastlingLayout* layout, int side, int wing, int king, int rook) {
  layout->wing[side][wing] = MakeWing(side, wing, king, rook);
  // A move from the king's square ends both of its side's rights, a move from or onto the rook's
  // square only this wing's.
  layout->kept[king] &= ~(CastleRight[side][KingSideWing] | CastleRight[side][QueenSideWing]);
  layout->kept[rook] &= ~CastleRight[side][wing];
}

constexpr void ClearLayout(CastlingLayout* layout) {
  *layout = CastlingLayout{};
  // Squares outside every wing keep all rights; zeroed wings have move 0, meaning no castling.
  for (uint32_t& kept : layout->kept) kept = ~0u;
}

constexpr CastlingLayout MakeStandardLayout() {
  CastlingLayout layout{};
  ClearLayout(&layout);
  for (int side = White; side <= Black; side++) {
    const int rank = BackRankOf(side);
    AddWing(&layout, side, KingSideWing, SquareAt(5, rank), SquareAt(8, rank));
    AddWing(&layout, side, QueenSideWing, SquareAt(5, rank), SquareAt(1, rank));
  }
  return layout;
}

}  // namespace

const CastlingLayout StandardCastling = MakeStandardLayout();
CastlingLayout GameCastling = StandardCastling;

int CastlingRookSquare(const RootState& state, int side, int wing) {
  const int named = state.castleRook[side][wing];
  // Any other value, 0 included, gives the corner rook of that wing.
  if (named >= 1 && named <= 64) return named;
  return SquareAt(wing == KingSideWing ? 8 : 1, BackRankOf(side));
}

void BuildCastlingLayout(CastlingLayout* layout, const int8_t board[65], const RootState& state) {
  ClearLayout(layout);
  for (int side = White; side <= Black; side++) {
    int king = 0;
    for (int sq = 1; sq <= 64; sq++)
      if (board[sq] == WKing + side * BlackBit) king = sq;
    if (king == 0 || (king - 1) / 8 + 1 != BackRankOf(side)) continue;
    for (int wing = KingSideWing; wing <= QueenSideWing; wing++) {
      if (!(state.flags & CastleRight[side][wing])) continue;
      const int rook = CastlingRookSquare(state, side, wing);
      if (board[rook] != WRook + side * BlackBit || (rook - 1) / 8 + 1 != BackRankOf(side)) continue;
      // Squares on one rank order like files, so a king-side rook must lie above the king and a
      // queen-side rook below.
      if (wing == KingSideWing ? rook < king : rook > king) continue;
      AddWing(layout, side, wing, king, rook);
    }
  }
}
