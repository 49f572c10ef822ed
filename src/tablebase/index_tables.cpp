// Builds the shared tables of the tablebase position index (index_tables.h).
#include "tablebase/index_tables.h"

#include <mutex>

uint8_t TbTranspose[64];
uint8_t TbPawnMirror[64];
uint8_t TbQuadrant[64];
uint8_t TbFlip[2];
uint8_t TbTriangle[64];
uint8_t TbOffDiagonal[64];
uint8_t TbOnOrBelow[64];
uint16_t TbPawnlessPair[64][64];
uint16_t TbPawnPair[64][64];
uint8_t TbPawnlessPairKings[PawnlessKingPairs][2];
uint8_t TbPawnPairKings[PawnKingPairs][2];
uint8_t TbPlacement[PlacementKinds][64][64];
uint8_t TbPlacementSquare[PlacementKinds][64][64];
uint8_t TbPlacementCount[PlacementKinds][64];

// [pawns][kind][size - 1][pair], the last entry of a row the total.
static uint32_t PlacementOffsets[2][PlacementKinds][MaxGroupSize][PawnKingPairs + 1];

static int FileOfSquare(int sq) { return sq & 7; }
static int RankOfSquare(int sq) { return sq >> 3; }

// Whether a piece placed with `kind` on `sq` attacks a king on `king` from next to it.
static bool ContactCheck(int kind, int sq, int king) {
  int df = FileOfSquare(sq) - FileOfSquare(king), dr = RankOfSquare(sq) - RankOfSquare(king);
  int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
  switch (kind) {
    case PlaceCheckPawn: return dr == -1 && adf == 1;  // a White pawn captures upwards
    case PlaceKnight: return (adf == 1 && adr == 2) || (adf == 2 && adr == 1);
    case PlaceBishop: return adf == 1 && adr == 1;
    case PlaceRook: return adf + adr == 1;
    case PlaceQueen: return adf <= 1 && adr <= 1;
    default: return false;
  }
}

static void BuildSymmetryTables() {
  for (int sq = 0; sq < 64; sq++) {
    int file = FileOfSquare(sq), rank = RankOfSquare(sq);
    // Swaps file and rank, a reflection in the a1-h8 diagonal: b1 (1) becomes a2 (8).
    TbTranspose[sq] = uint8_t(file * 8 + rank);
    // Files a-d get 0 and files e-h get 7, so xoring a square with this value mirrors only its
    // file: e1 (4) ^ 7 = d1 (3).
    TbPawnMirror[sq] = file < 4 ? 0 : 7;
    // Adds 56 on ranks 5-8, so an xor with this value also mirrors the rank: h8 (63) ^ 63 = a1
    // (0).
    TbQuadrant[sq] = uint8_t((file < 4 ? 0 : 7) + (rank < 4 ? 0 : 56));
    // This is the a1-d1-d4 triangle that TbIsKingPair requires of the own king without pawns.
    TbTriangle[sq] = file < 4 && rank <= file;
    TbOffDiagonal[sq] = file != rank;
    TbOnOrBelow[sq] = rank <= file;
  }
  // Xoring a square with TbFlip[1] = 56 mirrors its rank.
  TbFlip[0] = 0;
  TbFlip[1] = 56;
}

static void BuildKingPairs() {
  int pawnless = 0, pawn = 0;
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) TbPawnlessPair[a][b] = TbPawnPair[a][b] = NoKingPair;
  // Pair numbers are handed out in the order of a, then b, and each numbering also records its
  // inverse.
  for (int a = 0; a < 64; a++) {
    for (int b = 0; b < 64; b++) {
      if (TbIsKingPair(false, a, b)) {
        TbPawnlessPairKings[pawnless][0] = uint8_t(a);
        TbPawnlessPairKings[pawnless][1] = uint8_t(b);
        TbPawnlessPair[a][b] = uint16_t(pawnless++);
      }
      if (TbIsKingPair(true, a, b)) {
        TbPawnPairKings[pawn][0] = uint8_t(a);
        TbPawnPairKings[pawn][1] = uint8_t(b);
        TbPawnPair[a][b] = uint16_t(pawn++);
      }
    }
  }
}

static void BuildPlacementTables() {
  for (int kind = 0; kind < PlacementKinds; kind++) {
    for (int king = 0; king < 64; king++) {
      int count = 0;
      for (int sq = 0; sq < 64; sq++) {
        bool pawn = kind == PlacePawn || kind == PlaceCheckPawn;
        // A square is refused when the king stands on it, when it is a back rank for a pawn kind,
        // or when the piece would give contact check there.
        bool allowed = sq != king && !(pawn && (sq < 8 || sq > 55)) && !ContactCheck(kind, sq, king);
        TbPlacement[kind][king][sq] = allowed ? uint8_t(count) : NoPlacement;
        // The inverse entries are reset first, so numbers at or above the count read NoPlacement.
        TbPlacementSquare[kind][king][sq] = NoPlacement;
        if (allowed) count++;
      }
      for (int sq = 0; sq < 64; sq++)
        if (TbPlacement[kind][king][sq] != NoPlacement)
          TbPlacementSquare[kind][king][TbPlacement[kind][king][sq]] = uint8_t(sq);
      TbPlacementCount[kind][king] = uint8_t(count);
    }
  }
}

int TbPlacementsBeside(int kind, int otherKing, int ownKing) {
  // The own king takes one of the other king's allowed squares when it stands on one. For example,
  // PlaceAnywhere allows 63 squares, and the count becomes 62 when the own king stands elsewhere.
  return TbPlacementCount[kind][otherKing] - (TbPlacement[kind][otherKing][ownKing] != NoPlacement);
}

static void BuildOffsets() {
  for (int pawns = 0; pawns < 2; pawns++) {
    int pairs = pawns ? PawnKingPairs : PawnlessKingPairs;
    for (int kind = 0; kind < PlacementKinds; kind++) {
      for (int size = 1; size <= MaxGroupSize; size++) {
        uint32_t* row = PlacementOffsets[pawns][kind][size - 1];
        uint32_t total = 0;
        // Running total: row[p] holds the sum of C(placements, size) over the pairs before p.
        for (int p = 0; p < pairs; p++) {
          row[p] = total;
          int own = pawns ? TbPawnPairKings[p][0] : TbPawnlessPairKings[p][0];
          int other = pawns ? TbPawnPairKings[p][1] : TbPawnlessPairKings[p][1];
          total += uint32_t(TbChoose(TbPlacementsBeside(kind, other, own), size));
        }
        row[pairs] = total;
      }
    }
  }
}

const uint32_t* TbPlacementOffsets(bool pawns, int kind, int size) {
  return PlacementOffsets[pawns ? 1 : 0][kind][size - 1];
}

static void BuildAllIndexTables() {
  // The order matters: BuildOffsets reads the pair inverses and placement counts that the earlier
  // steps build.
  BuildSymmetryTables();
  BuildKingPairs();
  BuildPlacementTables();
  BuildOffsets();
}

void BuildTablebaseIndexTables() {
  static std::once_flag built;
  // call_once builds the tables exactly once, and concurrent callers wait until they are complete.
  std::call_once(built, BuildAllIndexTables);
}
