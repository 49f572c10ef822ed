// The generator's positions: materials and their names, and the numbering of a material's
// positions (king pair, then six bits per man) with its decoder.
#include "tbgen/generate_position.h"

#include <cstdlib>
#include <cstring>

#include "tablebase/endgame_table.h"
#include "tablebase/index_tables.h"

namespace {

constexpr int FileOf0(int s) { return s & 7; }
constexpr int RankOf0(int s) { return s >> 3; }
// Reflects a square in the a1-h8 diagonal by swapping its file and rank bits: c1 (2) becomes a3
// (16).
constexpr int Transpose(int s) { return (s & 7) << 3 | s >> 3; }
constexpr uint64_t Bit(int s) { return uint64_t(1) << s; }

// Where two king squares land in the numbering, worked out once for every pair so that numbering a
// position needs no search.
struct KingPairPlace {
  uint16_t pair;  // NoKingPair when the kings touch or share a square
  uint8_t symmetry;
  uint8_t twoImages;
};

struct KingPairGeometry {
  uint16_t pair[2][64][64];               // [with pawns][White king][Black king], kings already brought home
  uint8_t pairKing[2][2][PawnKingPairs];  // [with pawns][colour][pair]
  // Any two king squares: the pair number after the symmetry that brings the White king
  // home, that symmetry, and whether the transposed board is a second number.
  KingPairPlace place[2][64][64];
  uint8_t image[8][64];  // square under symmetry: bit 0 flips files, 1 ranks, 2 transposes
};

// Built at compile time. Pair numbers run in order over the White king square, then the Black king
// square, for squares TbIsKingPair accepts, counted apart with and without pawns; pairKing maps a
// pair number back to its squares.
constexpr KingPairGeometry BuildGeometry() {
  KingPairGeometry g{};
  for (int p = 0; p < 2; p++)
    for (int a = 0; a < 64; a++)
      for (int b = 0; b < 64; b++) g.pair[p][a][b] = NoKingPair;
  for (int p = 0; p < 2; p++) {
    int n = 0;
    for (int w = 0; w < 64; w++)
      for (int b = 0; b < 64; b++)
        if (TbIsKingPair(p == 1, w, b)) {
          g.pairKing[p][0][n] = uint8_t(w), g.pairKing[p][1][n] = uint8_t(b);
          g.pair[p][w][b] = uint16_t(n++);
        }
  }
  for (int m = 0; m < 8; m++)
    for (int s = 0; s < 64; s++) {
      // Bits 0 and 1 are applied as XOR before the transpose, so m = 5 takes f2 (13) to c2 (10)
      // and then to b3 (17).
      int t = s ^ (m & 1 ? 7 : 0) ^ (m & 2 ? 56 : 0);
      g.image[m][s] = uint8_t(m & 4 ? Transpose(t) : t);
    }
  for (int p = 0; p < 2; p++)
    for (int wk = 0; wk < 64; wk++)
      for (int bk = 0; bk < 64; bk++) {
        // The file flip brings the White king to files a-d. With pawns it is the only symmetry
        // used, since a rank flip or transpose would change the way pawns move.
        int m = FileOf0(wk) > 3 ? 1 : 0;
        bool both = false;
        if (p == 0) {
          // Pawnless, a rank flip brings the king to ranks 1-4 and a transpose puts it on or below
          // the diagonal. With the White king on the diagonal the Black king decides; with both on
          // it, both orientations stay and the second becomes another image.
          if (RankOf0(wk) > 3) m |= 2;
          int w = g.image[m][wk], b = g.image[m][bk];
          if (RankOf0(w) > FileOf0(w)) m |= 4;
          else if (RankOf0(w) == FileOf0(w)) {
            if (RankOf0(b) > FileOf0(b)) m |= 4;
            else if (RankOf0(b) == FileOf0(b)) both = true;
          }
        }
        // pair is NoKingPair when the squares, once brought home, are not a pair TbIsKingPair
        // accepts.
        g.place[p][wk][bk] = {g.pair[p][g.image[m][wk]][g.image[m][bk]], uint8_t(m), uint8_t(both)};
      }
  return g;
}

constexpr KingPairGeometry Geo = BuildGeometry();

// Only kinds TbPawn..TbQueen are looked up here; the kings' letters are written as 'k' directly.
const char KindLetters[] = " pnbrqk";  // by kind, TbPawn..TbQueen then GenKing

}  // namespace

bool GenPawnBeside(const GenPos* pos, int s, int color) {
  for (int i = 0; i < pos->men; i++) {
    int t = pos->sq[i];
    if (t >= 0 && pos->kind[i] == TbPawn && pos->color[i] == color && RankOf0(t) == RankOf0(s) &&
        std::abs(FileOf0(t) - FileOf0(s)) == 1)
      return true;
  }
  return false;
}

// With three bits per colour and kind, up to seven men of one kind add up without carrying into
// the next field.
uint32_t MaterialKeyOf(const GenPos* pos) {
  uint32_t key = 0;
  for (int i = 0; i < pos->men; i++)
    if (pos->sq[i] >= 0 && pos->kind[i] != GenKing) key += GenMaterialKeyUnit(pos->color[i], pos->kind[i]);
  return key;
}

static void BuildMaterial(const int counts[2][6], GenMaterial* out) {
  // The zeroing also ends name: at most five letters fill its eight bytes.
  memset(out, 0, sizeof *out);
  out->color[0] = 0, out->kind[0] = GenKing, out->color[1] = 1, out->kind[1] = GenKing;
  out->men = 2;
  int at = 0;
  for (int c = 0; c < 2; c++) {
    out->name[at++] = 'k';
    // Men and name letters follow the same order, strongest first, so "kqkr" gives men K, k, Q, r.
    for (int k = TbQueen; k >= TbPawn; k--)
      for (int i = 0; i < counts[c][k]; i++) {
        out->color[out->men] = int8_t(c), out->kind[out->men] = int8_t(k);
        out->men++;
        out->name[at++] = KindLetters[k];
        out->key += GenMaterialKeyUnit(c, k);
        if (k == TbPawn) out->pawns++;
      }
  }
}

// The side whose pieces, listed strongest first, are more or stronger is named first.
static bool FirstSideWeaker(const int counts[2][6]) {
  int total[2] = {0, 0};
  for (int c = 0; c < 2; c++)
    for (int k = TbPawn; k <= TbQueen; k++) total[c] += counts[c][k];
  // The side with fewer men is weaker. On equal totals, the strongest kind whose counts differ
  // decides; equal material keeps the order.
  if (total[0] != total[1]) return total[0] < total[1];
  for (int k = TbQueen; k >= TbPawn; k--)
    if (counts[0][k] != counts[1][k]) return counts[0][k] < counts[1][k];
  return false;
}

int ParseMaterialName(const char* name, GenMaterial* out) {
  int32_t named[10];
  if (!CountsOfEndgameName(name, named)) return 0;
  int counts[2][6] = {}, men = 2;
  for (int side = 0; side < 2; side++)
    for (int k = TbPawn; k <= TbQueen; k++) men += counts[side][k] = named[side * 5 + k - 1];
  // Bare kings (two men) are refused, along with materials over GenMaxMen.
  if (men < 3 || men > GenMaxMen) return 0;
  BuildMaterial(counts, out);
  return 1;
}

void MaterialOfPosition(const GenPos* pos, GenMaterial* out, int* swapped) {
  int counts[2][6] = {};
  for (int i = 0; i < pos->men; i++)
    if (pos->sq[i] >= 0 && pos->kind[i] != GenKing) counts[pos->color[i]][pos->kind[i]]++;
  *swapped = FirstSideWeaker(counts) ? 1 : 0;
  // A position whose only piece is a Black queen is swapped, so its material reads "kqk" with the
  // queen as White's.
  if (*swapped) {
    for (int k = TbPawn; k <= TbQueen; k++) {
      int t = counts[0][k];
      counts[0][k] = counts[1][k], counts[1][k] = t;
    }
  }
  BuildMaterial(counts, out);
}

uint64_t GenKingPairCount(const GenMaterial* mat) { return mat->pawns ? PawnKingPairs : PawnlessKingPairs; }

// Example: a pawnless four-man material has GenKingPairCount times 4096 numbers per side.
uint64_t GenSideSize(const GenMaterial* mat) {
  uint64_t size = GenKingPairCount(mat);
  for (int i = 2; i < mat->men; i++) size *= 64;
  return size;
}

int GenIndexOf(const GenMaterial* mat, const GenPos* pos, uint64_t out[2]) {
  const KingPairPlace& place = Geo.place[mat->pawns ? 1 : 0][pos->sq[0]][pos->sq[1]];
  if (place.pair == NoKingPair) return 0;
  // Two images only arise pawnless, so the en-passant shift below never meets a transpose.
  int count = place.twoImages ? 2 : 1;
  for (int k = 0; k < count; k++) {
    // Both kings on the long diagonal: the transposed board keeps their pair number.
    const uint8_t* image = Geo.image[place.symmetry ^ (k == 1 ? 4 : 0)];
    uint64_t index = place.pair;
    for (int i = 2; i < pos->men; i++) {
      int s = pos->sq[i];
      // A pawn that has just double-stepped stands on rank 4 (White) or 5 (Black). Moving it three
      // ranks puts it on its own back rank, so e4 (28) becomes e1 (4). With pawns the only
      // symmetry flips files, which keeps that rank.
      if (i == pos->epMan) s = pos->color[i] == 0 ? s - 24 : s + 24;
      index = index * 64 + image[s];
    }
    out[k] = index;
  }
  return count;
}

int GenPlainKingPair(const GenMaterial* mat, int whiteKing, int blackKing) {
  const KingPairPlace& place = Geo.place[mat->pawns ? 1 : 0][whiteKing][blackKing];
  // Only positions numbered with no mirror and a single image have this pair as their first digit.
  return place.pair == NoKingPair || place.symmetry != 0 || place.twoImages ? -1 : place.pair;
}

int GenDecodeSquares(const GenMaterial* mat, int side, uint64_t index, GenPos* out) {
  out->men = int8_t(mat->men);
  out->side = int8_t(side);
  out->epMan = -1;
  // Digits come off the low end, so the last man is read first; what remains is the pair number.
  for (int i = mat->men - 1; i >= 2; i--) {
    out->sq[i] = int8_t(index & ((1 << GenSquareBits) - 1));
    index >>= GenSquareBits;
  }
  int pawns = mat->pawns ? 1 : 0;
  // Numbers past the pair count stand for no position.
  if (index >= GenKingPairCount(mat)) return 0;
  out->sq[0] = int8_t(Geo.pairKing[pawns][0][index]);
  out->sq[1] = int8_t(Geo.pairKing[pawns][1][index]);
  uint64_t occ = Bit(out->sq[0]) | Bit(out->sq[1]);
  for (int i = 0; i < mat->men; i++) {
    out->kind[i] = mat->kind[i], out->color[i] = mat->color[i];
    if (i < 2) continue;
    int s = out->sq[i];
    if (mat->kind[i] == TbPawn) {
      int home = mat->color[i] == 0 ? 0 : 7;
      // A pawn on its promotion rank is never a position.
      if (RankOf0(s) == 7 - home) return 0;
      if (RankOf0(s) == home) {
        // A pawn on its own back rank encodes a pawn that has just double-stepped. There is at
        // most one, and it belongs to the side that just moved, not to `side`.
        if (out->epMan >= 0 || mat->color[i] == side) return 0;
        out->epMan = int8_t(i);
        s = mat->color[i] == 0 ? s + 24 : s - 24;
        out->sq[i] = int8_t(s);
      }
    }
    if (occ & Bit(s)) return 0;
    occ |= Bit(s);
  }
  if (out->epMan >= 0) {
    int p = out->epMan, s = out->sq[p], step = GenPawnStep(mat->color[p]);
    // The two squares the pawn passed over must be empty, and a pawn of the side to move must
    // stand beside it. For a White pawn on e4, e3 and e2 must be empty.
    if ((occ & (Bit(s - step) | Bit(s - 2 * step))) || !GenPawnBeside(out, s, side)) return 0;
  }
  return 1;
}

int ArrangeForMaterial(const GenMaterial* mat, const GenPos* pos, int swap, GenPos* out) {
  bool used[GenMaxMen] = {};
  out->men = int8_t(mat->men);
  out->side = int8_t(pos->side ^ swap);
  out->epMan = -1;
  for (int i = 0; i < mat->men; i++) {
    int j = 0;
    // Takes the first unused man of matching kind and colour (colour flipped when swap), so men of
    // one kind keep their order.
    while (j < pos->men &&
           (used[j] || pos->sq[j] < 0 || pos->kind[j] != mat->kind[i] || (pos->color[j] ^ swap) != mat->color[i]))
      j++;
    if (j == pos->men) return 0;
    used[j] = true;
    // Swapping colours also mirrors ranks (square ^ 56), so pawns still move toward their own
    // promotion rank: a White pawn on e2 (12) becomes a Black pawn on e7 (52).
    out->sq[i] = int8_t(swap ? pos->sq[j] ^ 56 : pos->sq[j]);
    out->kind[i] = mat->kind[i], out->color[i] = mat->color[i];
    if (j == pos->epMan) out->epMan = int8_t(i);
  }
  // A man left over means the position holds more than the material.
  for (int j = 0; j < pos->men; j++)
    if (pos->sq[j] >= 0 && !used[j]) return 0;
  return 1;
}
