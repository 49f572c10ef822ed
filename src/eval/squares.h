// Square names and the square and side arithmetic of the evaluation terms that the board's
// helpers (base/types.h, board/geometry.h) lack: ranks and steps seen from one side, the
// mirror square, wings and flanks of a file, distances and lines between squares.
#pragma once
#include <cstdint>
#include "board/geometry.h"
#include "base/types.h"

// Square names for the hand-written evaluation rules (a1 = 1 .. h8 = 64).
namespace sq {
enum : int {
  A1 = 1,
  B1,
  C1,
  D1,
  E1,
  F1,
  G1,
  H1,
  A2,
  B2,
  C2,
  D2,
  E2,
  F2,
  G2,
  H2,
  A3,
  B3,
  C3,
  D3,
  E3,
  F3,
  G3,
  H3,
  A4,
  B4,
  C4,
  D4,
  E4,
  F4,
  G4,
  H4,
  A5,
  B5,
  C5,
  D5,
  E5,
  F5,
  G5,
  H5,
  A6,
  B6,
  C6,
  D6,
  E6,
  F6,
  G6,
  H6,
  A7,
  B7,
  C7,
  D7,
  E7,
  F7,
  G7,
  H7,
  A8,
  B8,
  C8,
  D8,
  E8,
  F8,
  G8,
  H8,
};
}  // namespace sq

inline int Rel(int side, int rank) { return side ? 9 - rank : rank; }
inline int RelRank(int side, int s) { return Rel(side, RankOf(s)); }
inline int Forward(int side) { return side ? -8 : 8; }
inline int Sign(int side) { return side ? -1 : 1; }
inline int OwnPiece(int side, int kind) { return kind | side << 3; }
// Square seen from `side`: itself for White, the vertical mirror for Black.
inline int SideSquare(int side, int s) { return side ? ((s - 1) ^ 56) + 1 : s; }
// Wing of a file: a-c 1, d-e 2, f-h 3. Flank: a-b 1, c-f 0, g-h 3.
inline int WingOf(int file) { return file <= 3 ? 1 : file <= 5 ? 2 : 3; }
inline int FlankOf(int file) { return file <= 2 ? 1 : file <= 6 ? 0 : 3; }
inline int Abs(int v) { return v < 0 ? -v : v; }

// King steps from a to b (file and rank by mask and shift).
inline int Distance(int a, int b) {
  int df = Abs(((a - 1) & 7) - ((b - 1) & 7)), dr = Abs(((a - 1) >> 3) - ((b - 1) >> 3));
  return df > dr ? df : dr;
}
inline int OnDiagonal(int a, int b) {
  int df = FileOf(b) - FileOf(a), dr = RankOf(b) - RankOf(a);
  return a != b && (df == dr || df == -dr);
}
// The square one step from s, 0 off the board.
inline int StepFrom(int s, int df, int dr) {
  int f = FileOf(s) + df, r = RankOf(s) + dr;
  return (f < 1 || f > 8 || r < 1 || r > 8) ? 0 : SquareOf(f, r);
}
