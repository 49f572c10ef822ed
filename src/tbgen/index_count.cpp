// Table positions from indexes: the inverse walk of the indexing rule, legality, and the
// index counts and flags derived from the rule (the generator and the tests use them).
#include "tbgen/index_count.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "tablebase/endgame_table.h"
#include "tablebase/index_tables.h"
#include "tablebase/index_layout.h"
#include "tbgen/generate_moves.h"

static uint64_t Bit(int sq) { return uint64_t(1) << sq; }

// C(n, k) for n < 65 and k <= 3, for Uncombine.
static constexpr struct ChooseTable {
  // Filled at compile time: row n holds C(n, k) for every k up to MaxGroupSize, so Uncombine's
  // lookups are plain reads.
  uint64_t value[65][MaxGroupSize + 1];
  constexpr ChooseTable() : value{} {
    for (int n = 0; n < 65; n++)
      for (int k = 0; k <= MaxGroupSize; k++) value[n][k] = TbChoose(n, k);
  }
} Choose;

// Inverse of Combine: the reduced squares, ascending.
static void Uncombine(uint64_t number, int size, int* v) {
  // Reads the combinatorial number system from the largest element down: for each j the largest
  // low with C(low, j) <= number is the j-th value, and its term is subtracted. Example, number 4
  // and size 2: C(3,2)=3 <= 4 < C(4,2)=6 gives v[1]=3 and leaves 1; then C(1,1)=1 gives v[0]=1, so
  // the values are {1, 3}.
  for (int j = size; j >= 1; j--) {
    int low = j - 1, high = 64;  // C(low, j) = 0 <= number < C(high, j)
    while (high - low > 1) {
      int mid = (low + high) / 2;
      if (Choose.value[mid][j] <= number) low = mid;
      else high = mid;
    }
    v[j - 1] = low;
    number -= Choose.value[low][j];
  }
}

// The square of the reduced value `v` once the squares of `taken` are skipped (from `base`).
static int Unreduce(int v, int base, uint64_t taken) {
  // Each taken square at or below the running square pushes it up by one, and the mask is walked
  // upward so that earlier shifts count. Example: v 2, base 0, taken {1, 3}: 2 becomes 3 (1 <= 2),
  // then 4 (3 <= 3).
  int sq = v + base;
  while (taken) {
    int t = std::countr_zero(taken);
    taken &= taken - 1;
    if (t <= sq) sq++;
    else break;
  }
  return sq;
}

// Squares of groups `from`.. from their digits: pawns first (they reduce the pieces).
static bool ResolveLaterGroups(const TbSideLayout& L, const uint64_t* digit, int from, uint64_t skipPawns,
                               int sq[MaxTbGroups][MaxGroupSize], int* filled, uint64_t kings, uint64_t firstPieces,
                               uint64_t firstPawns) {
  // Pawns are placed first because pieces skip every pawn's square, while pawns skip only earlier
  // pawns and the en-passant pair; pawn values count from square 8.
  uint64_t pawnsBefore = firstPawns | skipPawns;
  for (int g = from; g < L.groupCount; g++) {
    const TbGroup& grp = L.group[g];
    if (grp.kind != TbPawn) continue;
    // In the en-passant area a pawn group already holds the capturing or the captured pawn, so
    // only its remaining members come from the digit.
    int n = grp.size - filled[g], v[MaxGroupSize];
    if (n == 0) continue;
    Uncombine(digit[g], n, v);
    uint64_t placed = 0;
    for (int j = 0; j < n; j++) {
      int s = Unreduce(v[j], 8, pawnsBefore);
      // A pawn past square 55 would stand on the last rank, so the index is a hole.
      if (s > 55) return false;
      sq[g][filled[g]++] = s;
      placed |= Bit(s);
    }
    pawnsBefore |= placed;
  }
  uint64_t allPawns = pawnsBefore, piecesBefore = firstPieces;
  for (int g = from; g < L.groupCount; g++) {
    const TbGroup& grp = L.group[g];
    if (grp.kind == TbPawn) continue;
    int n = grp.size, v[MaxGroupSize];
    Uncombine(digit[g], n, v);
    uint64_t placed = 0;
    for (int j = 0; j < n; j++) {
      // Pieces skip both kings, every pawn and the pieces of earlier groups.
      int s = Unreduce(v[j], 0, kings | allPawns | piecesBefore);
      if (s > 63) return false;
      sq[g][filled[g]++] = s;
      placed |= Bit(s);
    }
    piecesBefore |= placed;
  }
  return true;
}

bool TbDecode(const TbSideLayout& L, uint64_t index, int32_t* white, int32_t* black, int32_t* epSquare) {
  if (L.groupCount == 0 || index >= L.fullCount) return false;
  int sq[MaxTbGroups][MaxGroupSize], filled[MaxTbGroups] = {0, 0, 0, 0};
  uint64_t digit[MaxTbGroups] = {0, 0, 0, 0};
  int own, other, ep = -1;
  // Indexes from normalCount on form the en-passant area: the groups' digits are peeled off with
  // the epRange radices, last group lowest, and the quotient left is king pair * 14 + capture
  // code.
  if (index >= L.normalCount) {
    uint64_t rest = index - L.normalCount;
    for (int g = L.groupCount - 1; g >= 0; g--) {
      digit[g] = rest % L.epRange[g];
      rest /= L.epRange[g];
    }
    int pair = int(rest / 14), code = int(rest % 14);
    own = TbPawnPairKings[pair][0];
    other = TbPawnPairKings[pair][1];
    int step = TbOwnPawnStep(L);
    // Codes 0..6 put the capturer one file right of the captured pawn and codes 7..13 one file
    // left; code 9, for example, puts the captured pawn on file 3 and the capturer on file 2.
    int file = code < 7 ? code : code - 6;
    int captured = (step > 0 ? 32 : 24) + file;
    int capturer = code < 7 ? captured + 1 : captured - 1;
    // The captured pawn sits on rank 5 (from square 32) when the mover's step is positive,
    // otherwise on rank 4 (from 24); the square passed over lies one mover's step beyond it.
    ep = captured + step;
    int ownGroup = TbPawnGroupOf(L, L.sideToMove), otherGroup = TbPawnGroupOf(L, 1 - L.sideToMove);
    sq[ownGroup][filled[ownGroup]++] = capturer;
    sq[otherGroup][filled[otherGroup]++] = captured;
    uint64_t both = Bit(captured) | Bit(capturer);
    if (!ResolveLaterGroups(L, digit, 0, both, sq, filled, Bit(own) | Bit(other), 0, 0)) return false;
  } else {
    // In the normal area every group except the first is a radix digit, last group lowest; the
    // quotient left combines the king pair with the first group's placement.
    uint64_t rest = index;
    for (int g = L.groupCount - 1; g >= 1; g--) {
      digit[g] = rest % L.range[g];
      rest /= L.range[g];
    }
    int pairs = TbKingPairCount(L.pawns);
    // firstOffsets holds each king pair's starting value within that quotient, so upper_bound
    // minus one finds the pair whose range contains it.
    int pair = int(std::upper_bound(L.firstOffsets, L.firstOffsets + pairs + 1, uint32_t(rest)) - L.firstOffsets) - 1;
    const uint8_t(*kings)[2] = L.pawns ? TbPawnPairKings : TbPawnlessPairKings;
    own = kings[pair][0];
    other = kings[pair][1];
    const TbGroup& first = L.group[0];
    int v[MaxGroupSize];
    Uncombine(rest - L.firstOffsets[pair], first.size, v);
    // The first group's numbering leaves out the mover's king square: a value at or above that
    // king's number shifts up one before the lookup.
    int ownNumber = TbPlacement[L.firstKind][other][own];
    uint64_t firstBits = 0;
    for (int j = 0; j < first.size; j++) {
      int number = v[j] + (ownNumber != NoPlacement && v[j] >= ownNumber);
      // A number past the placement count is a hole of the range.
      if (number >= TbPlacementCount[L.firstKind][other]) return false;
      sq[0][j] = TbPlacementSquare[L.firstKind][other][number];
      firstBits |= Bit(sq[0][j]);
    }
    filled[0] = first.size;
    bool pawnFirst = first.kind == TbPawn;
    if (!ResolveLaterGroups(L, digit, 1, 0, sq, filled, Bit(own) | Bit(other), pawnFirst ? 0 : firstBits,
                            pawnFirst ? firstBits : 0))
      return false;
  }
  int32_t* lists[2] = {white, black};
  // For rank-mirrored layouts, XOR with 56 flips the rank and keeps the file, turning square 12
  // into 52.
  int undo = L.mirrorRanks ? 56 : 0;
  for (int i = 0; i < TbSquareListSize; i++) white[i] = black[i] = 0;
  lists[L.sideToMove][0] = own ^ undo;
  lists[1 - L.sideToMove][0] = other ^ undo;
  for (int g = 0; g < L.groupCount; g++)
    for (int j = 0; j < L.group[g].size; j++)
      lists[L.group[g].side][TbGroupListOffset(L.group[g]) + j] = sq[g][j] ^ undo;
  *epSquare = ep >= 0 ? ep ^ undo : TbNoEnPassant;
  // The index counts only when re-encoding the decoded position gives it back; an index whose
  // position encodes elsewhere is a hole.
  return TbEncode(L, white, black, *epSquare, 0) == index;
}

static bool ValidRecordSide(int record, int side) {
  return record >= 1 && record < EndgameRecordCount && (side == 0 || side == 1);
}

static bool IsSymmetric(int record) { return (EndgameTable[record].flags & EndgameSymmetric) != 0; }

uint64_t TbNormalIndexCount(int record, int side) {
  if (!ValidRecordSide(record, side)) return 0;
  BuildTablebaseIndex();
  // A symmetric record has only the White-to-move layout.
  return TbLayouts[record][IsSymmetric(record) ? 0 : side].normalCount;
}

bool TbIndexToPosition(int record, int side, uint64_t index, int32_t* white, int32_t* black, int32_t* epSquare) {
  if (!ValidRecordSide(record, side)) return false;
  BuildTablebaseIndex();
  if (!IsSymmetric(record) || side == 0) return TbDecode(TbLayouts[record][side], index, white, black, epSquare);
  // Black to move in a symmetric record: the colour-swapped, rank-mirrored position.
  int32_t w[TbSquareListSize], b[TbSquareListSize], ep;
  if (!TbDecode(TbLayouts[record][0], index, w, b, &ep)) return false;
  for (int i = 0; i < TbSquareListSize; i++) {
    white[i] = b[i] ^ 56;
    black[i] = w[i] ^ 56;
  }
  *epSquare = ep == TbNoEnPassant ? ep : ep ^ 56;
  return true;
}

bool TbPositionIsLegal(int record, int side, const int32_t* white, const int32_t* black, int32_t epSquare) {
  if (!ValidRecordSide(record, side)) return false;
  BuildTablebaseIndex();
  const int32_t* lists[2] = {white, black};
  uint64_t occupied = 0, sidePawns[2] = {0, 0};
  for (int s = 0; s < 2; s++) {
    for (int kind = 0; kind <= TbQueen; kind++) {
      // Slot 0 of each list is the king, and a kind's pieces start at slot 4 * kind.
      int count = kind == 0 ? 1 : TbPieceCounts[record][s][kind];
      for (int j = 0; j < count; j++) {
        int sq = lists[s][kind == 0 ? 0 : 4 * kind + j];
        // Any square used twice, including a piece on a king's square, is caught by the occupied
        // mask.
        if (sq < 0 || sq > 63 || (occupied & (uint64_t(1) << sq))) return false;
        if (kind == TbPawn) {
          if (sq < 8 || sq > 55) return false;
          sidePawns[s] |= uint64_t(1) << sq;
        }
        occupied |= uint64_t(1) << sq;
      }
    }
  }
  int ownKing = lists[side][0], otherKing = lists[1 - side][0];
  // Neither the mover's king nor any of its pieces may attack the other king; an attack means the
  // side not to move is in check.
  if (GenAttacks(GenKing, side, ownKing, otherKing, occupied)) return false;
  for (int kind = TbPawn; kind <= TbQueen; kind++)
    for (int j = 0; j < TbPieceCounts[record][side][kind]; j++)
      if (GenAttacks(kind, side, lists[side][4 * kind + j], otherKing, occupied)) return false;
  return epSquare == TbNoEnPassant ||
         TbEnPassantIsPossible(side, sidePawns[side], sidePawns[1 - side], occupied, epSquare);
}

uint64_t TbDerivedIndexCount(int record, int side) {
  if (!ValidRecordSide(record, side)) return 0;
  BuildTablebaseIndex();
  if (IsSymmetric(record)) side = 0;
  const TbSideLayout& layout = TbLayouts[record][side];
  int32_t white[TbSquareListSize], black[TbSquareListSize], ep;
  // Counts down from the top index, so the first legal position found fixes the count; a side with
  // no legal index gives 0.
  for (uint64_t index = layout.fullCount; index-- > 0;) {
    if (TbDecode(layout, index, white, black, &ep) && TbPositionIsLegal(record, side, white, black, ep))
      return index + 1;
  }
  return 0;
}

uint32_t TbDerivedFlags(int record, uint64_t countWhite, uint64_t countBlack) {
  int32_t counts[10];
  if (!ValidRecordSide(record, 0) || !CountsOfEndgameName(EndgameTable[record].name, counts)) return 0;
  int strong = 0, weak = 0;
  bool symmetric = true;
  for (int kind = 0; kind < 5; kind++) {
    strong += counts[kind];
    weak += counts[5 + kind];
    symmetric = symmetric && counts[kind] == counts[5 + kind];
  }
  bool pawns = counts[TbPawn - 1] + counts[5 + TbPawn - 1] > 0;
  // Two-byte needs unequal material with no pawns and a total count of 2 on each side.
  bool twoByte = !symmetric && !pawns && strong == 2 && weak == 2;
  uint64_t largest = countWhite > countBlack ? countWhite : countBlack;
  // Split when a side's bytes pass 2^31: 1.2e9 two-byte entries make 2.4e9 bytes and split, while
  // the same count at one byte does not.
  bool split = largest * (twoByte ? 2 : 1) > (uint64_t(1) << 31);
  return (symmetric ? EndgameSymmetric : 0) | (twoByte ? EndgameTwoByte : 0) | (split ? EndgameSplit : 0);
}
