// The generator's moves: attacks on a bitboard of the men, legal successors of a position,
// and the positions a quiet move leads here from (for the backward passes).
#include "tbgen/generate_moves.h"

namespace {

constexpr int FileOf0(int s) { return s & 7; }
constexpr int RankOf0(int s) { return s >> 3; }
constexpr uint64_t Bit(int s) { return uint64_t(1) << s; }
constexpr int Abs(int x) { return x < 0 ? -x : x; }

// How two squares lie: on one rank or file, on one diagonal, or neither.
enum LineKind : uint8_t { NoLine = 0, StraightLine = 1, DiagonalLine = 2 };

// File and rank steps of the eight rays: rook directions first, then bishop ones.
constexpr int RayStep[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
// A ray runs to higher square numbers when its step is positive.
constexpr bool RayUp(int d) { return RayStep[d][1] * 8 + RayStep[d][0] > 0; }

struct MoveGeometry {
  uint64_t king[64], knight[64], pawnAttack[2][64];
  uint64_t between[64][64];  // squares strictly between two squares on a line
  uint8_t line[64][64];      // StraightLine, DiagonalLine or NoLine
  uint64_t ray[8][64];       // squares from s outwards: four rook directions, then four bishop ones
};

constexpr MoveGeometry BuildGeometry() {
  MoveGeometry g{};
  for (int s = 0; s < 64; s++) {
    for (int t = 0; t < 64; t++) {
      int df = FileOf0(t) - FileOf0(s), dr = RankOf0(t) - RankOf0(s);
      int adf = Abs(df), adr = Abs(dr);
      if (s != t && adf <= 1 && adr <= 1) g.king[s] |= Bit(t);
      if ((adf == 1 && adr == 2) || (adf == 2 && adr == 1)) g.knight[s] |= Bit(t);
      if (adf == 1 && dr == 1) g.pawnAttack[0][s] |= Bit(t);
      if (adf == 1 && dr == -1) g.pawnAttack[1][s] |= Bit(t);
      int kind = s == t ? NoLine : (df == 0 || dr == 0) ? StraightLine : adf == adr ? DiagonalLine : NoLine;
      g.line[s][t] = uint8_t(kind);
      if (kind != NoLine) {
        int step = (dr > 0 ? 8 : dr < 0 ? -8 : 0) + (df > 0 ? 1 : df < 0 ? -1 : 0);
        for (int u = s + step; u != t; u += step) g.between[s][t] |= Bit(u);
      }
    }
  }
  for (int d = 0; d < 8; d++)
    for (int s = 0; s < 64; s++)
      for (int f = FileOf0(s) + RayStep[d][0], r = RankOf0(s) + RayStep[d][1]; f >= 0 && f < 8 && r >= 0 && r < 8;
           f += RayStep[d][0], r += RayStep[d][1])
        g.ray[d][s] |= Bit(r * 8 + f);
  return g;
}

constexpr MoveGeometry Geo = BuildGeometry();

uint64_t Occupancy(const GenPos* pos) {
  uint64_t occ = 0;
  for (int i = 0; i < pos->men; i++)
    if (pos->sq[i] >= 0) occ |= Bit(pos->sq[i]);
  return occ;
}

}  // namespace

bool GenAttacks(int kind, int color, int from, int target, uint64_t occ) {
  switch (kind) {
    case GenKing: return (Geo.king[from] & Bit(target)) != 0;
    case TbKnight: return (Geo.knight[from] & Bit(target)) != 0;
    case TbPawn: return (Geo.pawnAttack[color][from] & Bit(target)) != 0;
    default: {
      int line = Geo.line[from][target];
      bool fits = (line == StraightLine && kind != TbBishop) || (line == DiagonalLine && kind != TbRook);
      return fits && (Geo.between[from][target] & occ) == 0;
    }
  }
}
namespace {

// Whether a man of `color` other than man `skip` attacks target.
bool AttackedByOthers(const GenPos* pos, uint64_t occ, int target, int color, int skip) {
  for (int i = 0; i < pos->men; i++)
    if (i != skip && pos->color[i] == color && pos->sq[i] >= 0 &&
        GenAttacks(pos->kind[i], color, pos->sq[i], target, occ))
      return true;
  return false;
}

bool AttackedBy(const GenPos* pos, uint64_t occ, int target, int color) {
  return AttackedByOthers(pos, occ, target, color, -1);
}

// The king of `color` is not attacked by the other side.
bool KingSafe(const GenPos* pos, int color) { return !AttackedBy(pos, Occupancy(pos), pos->sq[color], color ^ 1); }

bool KingSafeOn(const GenPos* pos, uint64_t occ, int color) { return !AttackedBy(pos, occ, pos->sq[color], color ^ 1); }

int ManOn(const GenPos* pos, int s) {
  for (int i = 0; i < pos->men; i++)
    if (pos->sq[i] == s) return i;
  return -1;
}

// Destination rank of a double step of a pawn of that colour.
int DoubleStepRank(int color) { return color == 0 ? 3 : 4; }

// The squares a piece reaches from s (sliders stop at the first man, which is included).
uint64_t Reach(int kind, int s, uint64_t occ) {
  if (kind == GenKing) return Geo.king[s];
  if (kind == TbKnight) return Geo.knight[s];
  uint64_t out = 0;
  int first = kind == TbBishop ? 4 : 0, last = kind == TbRook ? 4 : 8;
  for (int d = first; d < last; d++) {
    uint64_t ray = Geo.ray[d][s], blockers = ray & occ;
    if (blockers) ray ^= Geo.ray[d][RayUp(d) ? __builtin_ctzll(blockers) : 63 - __builtin_clzll(blockers)];
    out |= ray;
  }
  return out;
}

// Appends the positions in which the opponent of the side to move has just double-stepped
// a pawn that a pawn of the side to move may take en passant.
int AddWithEnPassantVariants(const GenPos* q, GenPos* out, int n) {
  out[n++] = *q;
  int mover = q->side, other = mover ^ 1;
  uint64_t occ = Occupancy(q);
  for (int j = 0; j < q->men; j++) {
    int s = q->sq[j];
    if (s < 0 || q->kind[j] != TbPawn || q->color[j] != other || RankOf0(s) != DoubleStepRank(other)) continue;
    int behind = s - GenPawnStep(other);
    if ((occ & (Bit(behind) | Bit(behind - GenPawnStep(other)))) || !GenPawnBeside(q, s, mover)) continue;
    out[n] = *q;
    out[n++].epMan = int8_t(j);
  }
  return n;
}

}  // namespace

bool GenKingIsSafe(const GenPos* pos, int color) { return KingSafe(pos, color); }

bool GenInCheck(const GenPos* pos) { return !KingSafe(pos, pos->side); }

int GenDecode(const GenMaterial* mat, int side, uint64_t index, GenPos* out) {
  return GenDecodeSquares(mat, side, index, out) && GenKingIsSafe(out, side ^ 1) ? 1 : 0;
}

int GenSuccessors(const GenPos* pos, GenPos out[GenMaxMoves]) {
  int n = 0, mover = pos->side, other = mover ^ 1;
  uint64_t occ = Occupancy(pos), own = 0;
  for (int i = 0; i < pos->men; i++)
    if (pos->sq[i] >= 0 && pos->color[i] == mover) own |= Bit(pos->sq[i]);
  int king = pos->sq[mover];
  bool inCheck = !KingSafeOn(pos, occ, mover);
  // Out of check, a piece whose removal uncovers no attack on its king cannot expose it.
  bool unpinned = false;
  // Moves man i to t, taking the man on `taken` (-1 none), promoting to `promo` (0 none).
  auto add = [&](int i, int t, int taken, int promo, int epMan) {
    GenPos& q = out[n];
    q = *pos;
    int from = q.sq[i];
    uint64_t after = occ & ~Bit(from);
    bool sideways = false;  // an en-passant capture empties a square besides `from`
    if (taken >= 0) {
      sideways = q.sq[taken] != t;
      after &= ~Bit(q.sq[taken]);
      q.sq[taken] = -1;
    }
    after |= Bit(t);
    q.sq[i] = int8_t(t);
    if (promo) q.kind[i] = int8_t(promo);
    q.side = int8_t(other);
    q.epMan = int8_t(epMan);
    if ((unpinned && !sideways) || KingSafeOn(&q, after, mover)) n++;
  };
  for (int i = 0; i < pos->men; i++) {
    int s = pos->sq[i];
    if (s < 0 || pos->color[i] != mover) continue;
    unpinned = !inCheck && i != mover && (Geo.line[s][king] == 0 || KingSafeOn(pos, occ & ~Bit(s), mover));
    if (pos->kind[i] != TbPawn) {
      uint64_t targets = Reach(pos->kind[i], s, occ) & ~own;
      while (targets) {
        int t = __builtin_ctzll(targets);
        targets &= targets - 1;
        int taken = ManOn(pos, t);
        if (taken >= 0 && pos->kind[taken] == GenKing) continue;
        add(i, t, taken, 0, -1);
      }
      continue;
    }
    int step = GenPawnStep(mover), last = mover == 0 ? 7 : 0;
    auto addPawn = [&](int t, int taken) {
      if (RankOf0(t) == last) {
        for (int k = 5; k >= 2; k--) add(i, t, taken, k, -1);
      } else {
        add(i, t, taken, 0, -1);
      }
    };
    int t = s + step;
    if (!(occ & Bit(t))) {
      addPawn(t, -1);
      int t2 = t + step;
      if (RankOf0(s) == (mover == 0 ? 1 : 6) && !(occ & Bit(t2)))
        add(i, t2, -1, 0, GenPawnBeside(pos, t2, other) ? i : -1);
    }
    uint64_t captures = Geo.pawnAttack[mover][s] & occ & ~own;
    while (captures) {
      int c = __builtin_ctzll(captures);
      captures &= captures - 1;
      int taken = ManOn(pos, c);
      if (pos->kind[taken] != GenKing) addPawn(c, taken);
    }
    int e = pos->epMan;
    if (e >= 0 && RankOf0(pos->sq[e]) == RankOf0(s) && Abs(FileOf0(pos->sq[e]) - FileOf0(s)) == 1)
      add(i, pos->sq[e] + step, e, 0, -1);
  }
  return n;
}

int GenPredecessors(const GenPos* pos, GenPos out[GenMaxMoves], int8_t movedMan[GenMaxMoves]) {
  int n = 0, mover = pos->side ^ 1, victim = pos->side;
  uint64_t occ = Occupancy(pos);
  int victimKing = pos->sq[victim];
  // En-passant variants need a pawn on each side; retractions change no kind.
  bool pawns[2] = {false, false};
  for (int i = 2; i < pos->men; i++)
    if (pos->sq[i] >= 0 && pos->kind[i] == TbPawn) pawns[pos->color[i]] = true;
  bool variants = pawns[0] && pawns[1];
  // When the mover's other men do not attack the victim's king with man i lifted, only man
  // i on its earlier square can: one test instead of a scan of every man.
  bool othersQuiet = false;
  GenPos q;
  auto consider = [&](int i, int from) {
    q = *pos;
    q.sq[i] = int8_t(from);
    q.side = int8_t(mover);
    q.epMan = -1;
    uint64_t before = (occ & ~Bit(pos->sq[i])) | Bit(from);
    bool legal = othersQuiet ? !GenAttacks(q.kind[i], mover, from, victimKing, before) : KingSafeOn(&q, before, victim);
    if (!legal) return;
    int first = n;
    if (variants) n = AddWithEnPassantVariants(&q, out, n);
    else out[n++] = q;
    for (int k = first; k < n; k++) movedMan[k] = int8_t(i);
  };
  if (pos->epMan >= 0) {
    int p = pos->epMan;
    consider(p, pos->sq[p] - 2 * GenPawnStep(mover));
    return n;
  }
  for (int i = 0; i < pos->men; i++) {
    int t = pos->sq[i];
    if (t < 0 || pos->color[i] != mover) continue;
    othersQuiet = !AttackedByOthers(pos, occ & ~Bit(t), victimKing, mover, i);
    if (pos->kind[i] != TbPawn) {
      // Moves are reversible: the squares reached from t over empty squares.
      uint64_t sources = Reach(pos->kind[i], t, occ) & ~occ;
      while (sources) {
        int from = __builtin_ctzll(sources);
        sources &= sources - 1;
        consider(i, from);
      }
      continue;
    }
    int step = GenPawnStep(mover), from = t - step;
    int home = mover == 0 ? 1 : 6;
    if (RankOf0(from) == 0 || RankOf0(from) == 7 || (occ & Bit(from))) continue;
    consider(i, from);
    // A double step leads here only when no pawn could take it en passant.
    if (RankOf0(t) == DoubleStepRank(mover) && !(occ & Bit(from - step)) && !GenPawnBeside(pos, t, victim) &&
        RankOf0(from - step) == home)
      consider(i, from - step);
  }
  return n;
}
