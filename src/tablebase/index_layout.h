// The per-record, per-side index layout derived from the record's name, and the one
// encoder and decoder that every index routine runs on its layout.
#pragma once
#include <cstdint>

#include "tablebase/index_tables.h"

constexpr int EndgameRecordCount = 441;  // record 0 is the bare-kings placeholder "kk"
constexpr int FirstFourPieceRecord = 6, FirstFivePieceRecord = 36, FirstSixPieceRecord = 146;

// Piece kinds in square lists and counts.
constexpr int TbPawn = 1, TbKnight = 2, TbBishop = 3, TbRook = 4, TbQueen = 5;

// A side's square list: 24 entries, the king at 0, pieces of kind t at 4t..4t+3, squares
// 0..63 (a1 = 0, h1 = 7, a8 = 56). Routines read only the entries their material uses.
// `epSquare` is 0..63 or TbNoEnPassant; `flip` is 1 when the caller swapped the colours.
constexpr int TbSquareListSize = 24;
constexpr int32_t TbNoEnPassant = 127;
using TbIndexRoutine = uint64_t (*)(const int32_t* white, const int32_t* black, int32_t epSquare, int32_t flip);

// What an index routine returns for a position that has no index: a square outside 0..63,
// two pieces on one square, touching kings, a pawn on the first or last rank, or a piece of
// the side to move placed where it would give contact check in a table that leaves such
// positions out. Callers treat it as "not in the table".
constexpr uint64_t TbNoIndex = ~uint64_t(0);

constexpr int MaxTbGroups = 4;  // at most four groups of alike pieces besides the kings

struct TbGroup {
  uint8_t side;  // 0 White, 1 Black, in the record's colours
  uint8_t kind;  // TbPawn .. TbQueen
  uint8_t size;  // 1..3 alike pieces
};

struct TbSideLayout {
  uint8_t pawns;        // pawn symmetry (file mirror, 1806 pairs) instead of the pawnless one
  uint8_t mirrorRanks;  // the ranks are mirrored before anything else
  uint8_t sideToMove;   // 0 White, 1 Black
  uint8_t groupCount;
  TbGroup group[MaxTbGroups];  // in mixed-radix order
  uint8_t firstKind;           // placement kind of group 0
  const uint32_t* firstOffsets;
  uint32_t range[MaxTbGroups];    // radix of groups 1.. in the normal area
  uint64_t tail;                  // product of those radices
  uint64_t normalCount;           // indexes of the normal area
  uint8_t enPassant;              // both sides have pawns: an en-passant area follows
  uint32_t epRange[MaxTbGroups];  // radix of every group (less its en-passant pawn) there
  uint64_t epTail;                // product of those radices
  uint64_t fullCount;             // normal area plus the en-passant area
};

// Layouts of records 1..440, both sides; a symmetric record's Black side is unused.
extern TbSideLayout TbLayouts[EndgameRecordCount][2];

// Pieces of each record per side and kind (TbPawn..TbQueen; entry 0 unused).
extern uint8_t TbPieceCounts[EndgameRecordCount][2][6];

// Fills a record's layouts and piece counts from the ten piece counts of its name (White's
// pawns..queens, then Black's); the index tables must be built.
void TbBuildRecordLayouts(int record, const int32_t counts[10]);

// The index of a position for a layout: TbNoIndex when it has none.
uint64_t TbEncode(const TbSideLayout& layout, const int32_t* white, const int32_t* black, int32_t epSquare,
                  int32_t flip);

// Whether `side` to move can take en passant onto epSquare (0..63), given the squares of its
// pawns, of the opponent's pawns and of every man as bit sets: the square lies where the
// opponent's double step passed, that pawn stands beyond it, the square and the one the pawn
// started from are empty, and a pawn of the side to move stands beside it. The one rule for
// probes, table positions and the generator's check.
bool TbEnPassantIsPossible(int side, uint64_t ownPawns, uint64_t otherPawns, uint64_t occupied, int32_t epSquare);

inline int TbKingPairCount(bool pawns) { return pawns ? PawnKingPairs : PawnlessKingPairs; }
// Where a group's first square sits in a side's square list (24 entries: king, then 4 per kind).
inline int TbGroupListOffset(const TbGroup& g) { return 4 * g.kind; }
// Direction of the side to move's pawns after the symmetry: +8 up, -8 down.
inline int TbOwnPawnStep(const TbSideLayout& L) { return L.sideToMove == 0 || L.mirrorRanks ? 8 : -8; }
// The group of a side's pawns, -1 when it has none.
inline int TbPawnGroupOf(const TbSideLayout& L, int side) {
  for (int g = 0; g < L.groupCount; g++)
    if (L.group[g].side == side && L.group[g].kind == TbPawn) return g;
  return -1;
}
