// The evaluation tables one search context writes, with their entry records: the
// pawn-structure table, the material table, the bishop-mobility cache and the running bounds
// of the positional terms. Every
// search thread has its own set (Position::evalTables); PrepareRoot gives a position without
// one the default set, which only one thread at a time may evaluate with.
#pragma once
#include <cstdint>
#include <algorithm>
#include "base/invariant.h"
#include "board/position.h"
#include "eval/squares.h"

// The material table's entries: imbalance score and drawishness per pair of signatures.
struct MaterialEntry {
  uint32_t key;   // White signature << 16 | Black signature
  int16_t score;  // White's view
  uint8_t scale;  // percent, 0 none
  uint8_t flags;  // MaterialFlag bits
};

enum MaterialFlag : uint8_t {
  MaterialWhiteExchangeUp = 0x01,  // White has the extra rook: Black's isolated pawns count
  MaterialBlackExchangeUp = 0x02,
  MaterialPawnCountTerm = 0x04,  // equal minors: the pawn entry's pawn-count term applies
  MaterialFilled = 0x80,
};

constexpr int MaterialHashSize = 4096;

// The pawn table's entries, one per pawn configuration (eval/pawn_structure.h fills them).
// Scores are from White's view. Files index 1..8 (0 and 9 are sentinels), ranks 1..8.
struct PawnEntry {
  uint32_t key;                   // pawn key 2 mixed with the root stamp; written last
  int8_t pawnsOnFile[10];         // both colours
  int8_t sidePawnsOnFile[2][10];  // [side][file]
  int8_t rearmost[2][10];         // White: lowest pawn rank (9 when none); Black: highest (0)
  int8_t colourCount[2][2];       // [side][0 light, 1 dark]
  int8_t blockedColour[2][2];     // pawns with an enemy pawn directly in front
  int8_t nonPassedColour[2][2];
  int8_t pawnCount[2];
  uint64_t pawns[2];  // SquareMask sets
  uint64_t passed[2];
  uint64_t weak[2];
  uint64_t pawnAttacks[2];
  uint64_t outposts[2];
  uint64_t kingReach[2];  // squares the king can reach from its first rank
  int16_t score;
  int16_t endingScore;        // added in pawn endings only
  int16_t endgameCorrection;  // added in the endgame after captures
  uint16_t flags;
  int8_t rookCorrection[2];        // added for a side that has a rook
  int8_t bishopPairCorrection[2];  // added for a side with two or more bishops
  int8_t averageFile;
  int8_t openFiles;  // files without any pawn
  int8_t isolated[2];
  int8_t pawnCountTerm;     // read through the material table's flag 0x04
  uint8_t narrowScale;      // percent, 0 none
  uint8_t centreSquare[2];  // by the king it is measured for; 0 when there are no pawns
};

// Rearmost pawn ranks counted from `side`: own 9 when none, enemy 0 when none.
inline int OwnRearRank(const PawnEntry* e, int side, int f) { return Rel(side, e->rearmost[side][f]); }
inline int EnemyRearRank(const PawnEntry* e, int side, int f) {
  int r = e->rearmost[side ^ 1][f];
  return side ? (r == 9 ? 0 : 9 - r) : r;
}

enum PawnFlag : uint16_t {
  PawnWhiteQueenWingFixed = 0x0001,
  PawnBlackQueenWingFixed = 0x0002,
  PawnWhiteKingWingFixed = 0x0004,
  PawnBlackKingWingFixed = 0x0008,
  PawnWhitePasserFar = 0x0010,  // a White passed pawn on rank 6 or 7
  PawnWhiteWeakLow = 0x0020,    // a White weak pawn on rank 2 or 3
  PawnOpenCentre = 0x0040,
  PawnClosedCentre = 0x0080,
  PawnLocked = 0x0100,          // neither king can cross the pawn chain
  PawnBlackPasserFar = 0x0200,  // a Black passed pawn on rank 3 or 2
  PawnBlackWeakLow = 0x0400,    // a Black weak pawn on rank 7 or 6
};

constexpr int PawnHashSize = 16384;

struct MobilityEntry {
  uint32_t word0;  // key 1 in bits 8-31, the value (signed 8-bit) in bits 0-7
  uint32_t word1;  // key 2
};
constexpr int MobilityCacheSize = 65536;

// Bounds of the positional part of the evaluation seen so far, read by the search for its
// lazy exits and pruning.
struct RunningBounds {
  int32_t positionalMax[2];  // by side to move, side-to-move view
  int32_t positionalMin[2];
  int32_t centreMax;  // centre-and-mobility term, White's view
  int32_t centreMin;
};

// The root values the filled material entries were balanced under; valid is false after a clear.
struct MaterialFilledUnder {
  bool valid;
  int32_t rootPawns[2], bishopPair;
};

struct EvalTables {
  RunningBounds bounds;
  MaterialFilledUnder materialFilledUnder;
  MaterialEntry material[MaterialHashSize];
  MobilityEntry mobility[MobilityCacheSize];
  PawnEntry pawns[PawnHashSize];
};

// The set of a position PrepareRoot has prepared.
inline EvalTables* TablesOf(const Position* pos) {
  KESTRANE_ASSERT(pos->evalTables != nullptr);
  return pos->evalTables;
}

// Bounds of the positional part of the evaluation, kept by the evaluator in the search
// context's tables (eval/eval_tables.h) and read by the search for its lazy exits and
// pruning; the search resets and widens them around each root.
constexpr int32_t BoundsUnseen = 15000;     // maxima start at minus this, minima at plus this
constexpr int32_t BoundsMargin = 100;       // the widening of the positional bounds after the root
constexpr int32_t BoundsCentreMargin = 30;  // the same for the centre term

// Before a search: nothing seen yet.
inline void ResetRunningBounds(Position* pos) {
  RunningBounds& b = TablesOf(pos)->bounds;
  b.positionalMax[0] = b.positionalMax[1] = -BoundsUnseen;
  b.positionalMin[0] = b.positionalMin[1] = BoundsUnseen;
  b.centreMax = -BoundsUnseen;
  b.centreMin = BoundsUnseen;
}

// After the root was evaluated: the seeded bounds widened by the margins.
inline void WidenRunningBounds(Position* pos) {
  RunningBounds& b = TablesOf(pos)->bounds;
  for (int side = 0; side < 2; side++) {
    b.positionalMax[side] += BoundsMargin;
    b.positionalMin[side] -= BoundsMargin;
  }
  b.centreMax += BoundsCentreMargin;
  b.centreMin -= BoundsCentreMargin;
}

// After the root moves were evaluated: the positional bounds reach at least to 0.
inline void SpanZeroInRunningBounds(Position* pos) {
  RunningBounds& b = TablesOf(pos)->bounds;
  for (int side = 0; side < 2; side++) {
    b.positionalMax[side] = std::max(b.positionalMax[side], 0);
    b.positionalMin[side] = std::min(b.positionalMin[side], 0);
  }
}
