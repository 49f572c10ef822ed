// The position index of every endgame record, derived from the record's name by one rule.
//
// The rule, for the side to move S of a record (its "own" king and pieces) and the other
// side O:
//  1. Symmetry from S's king: without pawns, XOR every square with its quadrant value, then
//     transpose every square when S's king is off the a1-d1-d4 triangle, or on the diagonal
//     with O's king above it. With pawns, XOR every square with the king's file mirror, with
//     56 when the caller swapped the colours (flip), and once more with 56 when Black is to
//     move and Black has no piece but pawns (so that a Black pawn placed first moves up).
//  2. The king part is the pair number of (S's king, O's king): 462 pawnless, 1806 pawn pairs.
//  3. The pieces form groups of alike pieces (same colour and kind) in mixed-radix order: S's
//     groups, then O's, each side's in the order queens, rooks, bishops, knights, pawns.
//  4. The first group goes through a placement table of O's king, less one for S's king when
//     it stands on a lower allowed square: S's pieces may not give contact check (pawn
//     kind "may check" for pawns), O's pawns take the plain pawn table, O's pieces any square.
//     Per king pair it takes C(n, size) numbers; the offset table adds the pairs before.
//  5. Each later pawn group counts its squares from a2, less the earlier pawns below them;
//     each later piece group counts its squares less the kings, all pawns and the earlier
//     pieces below them. A group of m alike pieces with reduced squares a < b < c is numbered
//     a, C(b,2) + a or C(c,3) + C(b,2) + a, radix C(free squares, m).
//  6. index = (offset[pair] + first group) * R1 * R2 ... + later groups in mixed radix.
//  7. En-passant area, records where both sides have pawns: a position in which S can take
//     en passant gets N + (pair * 14 + c) * T + rest, N the normal indexes. With the capturing
//     pawn on file f (after the symmetry), c = f - 1 when it takes towards the a-file, f + 7
//     towards the h-file; when two pawns can take, the one taking towards the a-file is used.
//     The rest are every group without the capturing and the captured pawn, numbered as in 5
//     with those two pawns counted as earlier pawns; T is the product of their radices.
//  8. A side's index count is one more than the highest index of a legal position, so a
//     range ends with its last legal position.
#include "tablebase/index_layout.h"

#include <algorithm>
#include <bit>
#include <cstring>

TbSideLayout TbLayouts[EndgameRecordCount][2];
uint8_t TbPieceCounts[EndgameRecordCount][2][6];

static uint64_t Bit(int sq) { return uint64_t(1) << sq; }
static int Below(uint64_t mask, int sq) { return std::popcount(mask & (Bit(sq) - 1)); }

// Number of a sorted group of reduced squares among all such groups.
static uint64_t Combine(const int* v, int size) {
  uint64_t r = uint64_t(v[0]);
  if (size >= 2) r += uint64_t(v[1]) * uint64_t(v[1] - 1) / 2;
  if (size >= 3) r += uint64_t(v[2]) * uint64_t(v[2] - 1) * uint64_t(v[2] - 2) / 6;
  return r;
}

static void SortSmall(int* v, int size) {
  if (size >= 2 && v[0] > v[1]) std::swap(v[0], v[1]);
  if (size >= 3) {
    if (v[1] > v[2]) std::swap(v[1], v[2]);
    if (v[0] > v[1]) std::swap(v[0], v[1]);
  }
}

void TbBuildRecordLayouts(int record, const int32_t counts[10]) {
  // Each side's groups of alike pieces, strongest kind first (the order of the names).
  TbGroup sideGroups[2][MaxTbGroups] = {};
  int sideGroupCount[2] = {0, 0}, pawnCount[2] = {0, 0};
  for (int side = 0; side < 2; side++) {
    pawnCount[side] = counts[side * 5 + TbPawn - 1];
    for (int kind = TbQueen; kind >= TbPawn; kind--) {
      const int count = counts[side * 5 + kind - 1];
      TbPieceCounts[record][side][kind] = uint8_t(count);
      if (count > 0) sideGroups[side][sideGroupCount[side]++] = TbGroup{uint8_t(side), uint8_t(kind), uint8_t(count)};
    }
  }
  int totalPawns = pawnCount[0] + pawnCount[1];
  for (int stm = 0; stm < 2; stm++) {
    TbSideLayout& L = TbLayouts[record][stm];
    L = TbSideLayout{};
    L.pawns = totalPawns > 0;
    L.sideToMove = uint8_t(stm);
    bool blackOnlyPawns = sideGroupCount[1] == 0 || (sideGroupCount[1] == 1 && sideGroups[1][0].kind == TbPawn);
    L.mirrorRanks = L.pawns && stm == 1 && blackOnlyPawns;
    for (int s : {stm, 1 - stm})
      for (int i = 0; i < sideGroupCount[s]; i++) L.group[L.groupCount++] = sideGroups[s][i];
    const TbGroup& first = L.group[0];
    if (first.side == stm) {
      L.firstKind = first.kind == TbPawn ? PlaceCheckPawn : first.kind;  // knight..queen
    } else {
      L.firstKind = first.kind == TbPawn ? PlacePawn : PlaceAnywhere;
    }
    L.firstOffsets = TbPlacementOffsets(L.pawns, L.firstKind, first.size);
    int pawnsBefore = first.kind == TbPawn ? first.size : 0;
    int piecesBefore = first.kind == TbPawn ? 0 : first.size;
    L.tail = 1;
    for (int g = 1; g < L.groupCount; g++) {
      const TbGroup& grp = L.group[g];
      if (grp.kind == TbPawn) {
        L.range[g] = uint32_t(TbChoose(48 - pawnsBefore, grp.size));
        pawnsBefore += grp.size;
      } else {
        L.range[g] = uint32_t(TbChoose(62 - totalPawns - piecesBefore, grp.size));
        piecesBefore += grp.size;
      }
      L.tail *= L.range[g];
    }
    L.normalCount = uint64_t(L.firstOffsets[TbKingPairCount(L.pawns)]) * L.tail;
    L.fullCount = L.normalCount;
    L.enPassant = pawnCount[0] > 0 && pawnCount[1] > 0;
    if (L.enPassant) {
      pawnsBefore = 2;
      piecesBefore = 0;
      L.epTail = 1;
      for (int g = 0; g < L.groupCount; g++) {
        const TbGroup& grp = L.group[g];
        if (grp.kind == TbPawn) {
          L.epRange[g] = uint32_t(TbChoose(48 - pawnsBefore, grp.size - 1));
          pawnsBefore += grp.size - 1;
        } else {
          L.epRange[g] = uint32_t(TbChoose(62 - totalPawns - piecesBefore, grp.size));
          piecesBefore += grp.size;
        }
        L.epTail *= L.epRange[g];
      }
      L.fullCount += uint64_t(PawnKingPairs) * 14 * L.epTail;
    }
  }
}

// The squares of a position after the board symmetry chosen from the side to move's king,
// grouped as the layout says.
struct TbPlaced {
  int own, other;                     // kings
  int sq[MaxTbGroups][MaxGroupSize];  // sorted per group
  uint64_t kings, pawns, all;
  int ep;  // mapped en-passant square, or -1
};

static bool PlacePosition(const TbSideLayout& L, const int32_t* white, const int32_t* black, int32_t epSquare,
                          int32_t flip, TbPlaced& P) {
  const int32_t* lists[2] = {white, black};
  int own = lists[L.sideToMove][0], other = lists[1 - L.sideToMove][0];
  if (uint32_t(own) > 63 || uint32_t(other) > 63) return false;
  int x = 0;
  bool transpose = false;
  if (L.pawns) {
    x = TbPawnMirror[own] ^ TbFlip[flip != 0] ^ (L.mirrorRanks ? 56 : 0);
  } else {
    x = TbQuadrant[own];
    int o = own ^ x;
    transpose = !TbTriangle[o] || (!TbOffDiagonal[o] && !TbOnOrBelow[other ^ x]);
  }
  auto map = [&](int sq) { return transpose ? int(TbTranspose[sq ^ x]) : sq ^ x; };
  P.own = map(own);
  P.other = map(other);
  P.kings = Bit(P.own) | Bit(P.other);
  P.all = P.kings;
  P.pawns = 0;
  if (P.all == Bit(P.own)) return false;  // both kings on one square
  for (int g = 0; g < L.groupCount; g++) {
    const TbGroup& grp = L.group[g];
    for (int j = 0; j < grp.size; j++) {
      int sq = lists[grp.side][TbGroupListOffset(grp) + j];
      if (uint32_t(sq) > 63) return false;
      sq = map(sq);
      if (P.all & Bit(sq)) return false;
      if (grp.kind == TbPawn) {
        if (sq < 8 || sq > 55) return false;
        P.pawns |= Bit(sq);
      }
      P.all |= Bit(sq);
      P.sq[g][j] = sq;
    }
    SortSmall(P.sq[g], grp.size);
  }
  P.ep = uint32_t(epSquare) <= 63 ? map(epSquare) : -1;
  return true;
}

// The groups after the first (each reduced by the men placed before it), or every group of
// the en-passant rest, in mixed radix.
static uint64_t LaterGroups(const TbSideLayout& L, const TbPlaced& P, int from, const uint32_t* range, uint64_t skip,
                            uint64_t pawnsBefore, uint64_t piecesBefore, uint64_t index) {
  for (int g = from; g < L.groupCount; g++) {
    const TbGroup& grp = L.group[g];
    int v[MaxGroupSize] = {0, 0, 0}, n = 0;
    uint64_t placed = 0;
    for (int j = 0; j < grp.size; j++) {
      int sq = P.sq[g][j];
      if (skip & Bit(sq)) continue;
      v[n++] = grp.kind == TbPawn ? sq - 8 - Below(pawnsBefore, sq) : sq - Below(P.kings | P.pawns | piecesBefore, sq);
      placed |= Bit(sq);
    }
    if (grp.kind == TbPawn) pawnsBefore |= placed;
    else piecesBefore |= placed;
    index = index * range[g] + (n > 0 ? Combine(v, n) : 0);
  }
  return index;
}

static uint64_t EncodeEnPassant(const TbSideLayout& L, const TbPlaced& P) {
  int step = TbOwnPawnStep(L);
  int e = P.ep;
  if (step > 0 ? (e < 40 || e > 47) : (e < 16 || e > 23)) return TbNoIndex;
  int captured = e - step;
  int own = TbPawnGroupOf(L, L.sideToMove), other = TbPawnGroupOf(L, 1 - L.sideToMove);
  uint64_t ownPawns = 0, otherPawns = 0;
  for (int j = 0; j < L.group[own].size; j++) ownPawns |= Bit(P.sq[own][j]);
  for (int j = 0; j < L.group[other].size; j++) otherPawns |= Bit(P.sq[other][j]);
  if (!(otherPawns & Bit(captured))) return TbNoIndex;
  int file = captured & 7, capturer, code;
  if (file < 7 && (ownPawns & Bit(captured + 1))) {
    capturer = captured + 1;
    code = file;
  } else if (file > 0 && (ownPawns & Bit(captured - 1))) {
    capturer = captured - 1;
    code = file + 6;
  } else {
    return TbNoIndex;
  }
  uint64_t both = Bit(captured) | Bit(capturer);
  uint64_t head = uint64_t(TbPawnPair[P.own][P.other]) * 14 + uint64_t(code);
  return L.normalCount + LaterGroups(L, P, 0, L.epRange, both, both, 0, head);
}

uint64_t TbEncode(const TbSideLayout& L, const int32_t* white, const int32_t* black, int32_t epSquare, int32_t flip) {
  TbPlaced P;
  if (!PlacePosition(L, white, black, epSquare, flip, P)) return TbNoIndex;
  uint16_t pair = L.pawns ? TbPawnPair[P.own][P.other] : TbPawnlessPair[P.own][P.other];
  if (pair == NoKingPair) return TbNoIndex;
  if (L.enPassant && P.ep >= 0) {
    uint64_t index = EncodeEnPassant(L, P);
    if (index != TbNoIndex) return index;
  }
  const TbGroup& first = L.group[0];
  const uint8_t* numbers = TbPlacement[L.firstKind][P.other];
  int ownNumber = numbers[P.own];
  int v[MaxGroupSize] = {0, 0, 0};
  for (int j = 0; j < first.size; j++) {
    int sq = P.sq[0][j];
    if (numbers[sq] == NoPlacement) return TbNoIndex;
    v[j] = numbers[sq] - (ownNumber != NoPlacement && P.own < sq);
  }
  uint64_t firstBits = 0;
  for (int j = 0; j < first.size; j++) firstBits |= Bit(P.sq[0][j]);
  uint64_t head = L.firstOffsets[pair] + Combine(v, first.size);
  bool pawnFirst = first.kind == TbPawn;
  return LaterGroups(L, P, 1, L.range, 0, pawnFirst ? firstBits : 0, pawnFirst ? 0 : firstBits, head);
}

bool TbEnPassantIsPossible(int side, uint64_t ownPawns, uint64_t otherPawns, uint64_t occupied, int32_t epSquare) {
  // The pawn that just advanced two squares stands `step` beyond the square it passed.
  int step = side == 0 ? -8 : 8;
  if (epSquare < 0 || epSquare > 63 || (side == 0 ? epSquare >> 3 != 5 : epSquare >> 3 != 2)) return false;
  int pushed = epSquare + step, origin = epSquare - step;
  auto has = [](uint64_t set, int sq) { return (set >> sq) & 1; };
  if (!has(otherPawns, pushed) || has(occupied, epSquare) || has(occupied, origin)) return false;
  return ((pushed & 7) > 0 && has(ownPawns, pushed - 1)) || ((pushed & 7) < 7 && has(ownPawns, pushed + 1));
}
