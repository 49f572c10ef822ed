// The evaluation's root data: what PrepareRoot (eval/prepare_root.cpp) works out from the root
// position and the options before every search, read-only during the search; the piece
// counts its steps share; and the constant base tables the piece-square tables start from.
#pragma once
#include <cstdint>
#include "eval/squares.h"

// Phase class bits of the root (PhaseCode): one of opening, middlegame, endgame or a bare
// king, with PhasePawnsOnly added when neither side has a piece besides the king.
enum PhaseBit : int32_t {
  PhaseOpening = 0x01,
  PhaseMiddlegame = 0x02,
  PhaseEndgame = 0x04,
  PhasePawnsOnly = 0x10,
  PhaseWhiteBare = 0x20,  // White has the bare king, Black more than a pawn
  PhaseBlackBare = 0x40,
};
constexpr int32_t PhaseStageBits = PhaseOpening | PhaseMiddlegame | PhaseEndgame;
constexpr int32_t PhaseBareKing = PhaseWhiteBare | PhaseBlackBare;
constexpr int32_t PhaseEndgameLike = PhaseEndgame | PhaseBareKing;
// Whether a phase class counts as an endgame for the tables and the search.
inline int IsEndgameLike(int phaseClass) { return (phaseClass & PhaseEndgameLike) != 0; }

extern int32_t DrawContempt[2];            // subtracted by lazyEval for the side to move
extern int32_t PhaseCode;                  // the root's PhaseBit class
extern uint8_t EndgameAfterCaptures[256];  // by CapturedKinds: the root turns into an endgame
extern int32_t WhiteSideTerm;              // White's view: the root pawns' table values before the
                                           // pawn-structure steps minus after (the root sum keeps them)
extern uint32_t TableSignatureSearch;      // first table signature, read by the search
extern uint32_t TableSignatureEval;        // second, read by the evaluation

// Search switches set from the root position.
extern int32_t NullMoveSwitch;
extern int32_t NullMaterialLimitEnabled;
extern int32_t MultiCutSwitch;
extern int32_t HangingReductionPlyLimit;
extern int32_t SingularSwitch;
extern int32_t CheckExtensionPlyLimit;
extern int32_t FutilitySwitch;
extern int32_t PawnEndingExtensionSwitch;

extern uint64_t CentreMask[2];      // c4-f6 (White's outpost zone), c3-f5 (Black's)
extern int32_t WinningChancesFlag;  // 0: the side ahead in pieces has no pawns to win with
extern int32_t SameWingFlag;        // both kings on files a-c or both on f-h
extern int32_t BishopPairBonus;
extern int32_t MinorPiecesFlag;   // endgame-like, few pawns, one minor each
extern int32_t LazyMargin;        // 40 + "Knowledge or Speed"
extern int32_t EngineSide;        // side to move at the root
extern int32_t RootPawnCount[2];  // pawns per side at the root, -1 when five or fewer

// Passed-pawn value tables, entry rank - 1 (ranks from the pawn's own side).
enum PassedTableIndex {
  PassedGeneral,
  PassedGeneralMid,
  PassedConnected,
  PassedConnectedMid,
  PassedFree,
  PassedFreeMid,
  PassedTableCount
};
extern int32_t PassedTable[PassedTableCount][8];
// The value of a table for a pawn on its own rank 1..8.
inline int PassedByRank(int table, int rank) { return PassedTable[table][rank - 1]; }

// Piece constants chosen by the root class (endgame-like or not).
struct ClassConstants {
  int32_t rookSeventhKingSeventh;
  int32_t rookSeventhKingEighth;
  int32_t knightNoSafeSquare;
  int32_t rooksConnectedFirst;
  int32_t rooksConnectedSeventh;
  int32_t rooksOpenFile;
  int32_t rooksHalfOpenFile;
};
extern ClassConstants PieceConstants;

// Blend tables by side and square: an alternative table minus the piece-square entries
// in use, so that a term can move a king or pawn value towards that table.
extern int32_t KingCentralBlend[2][65];
extern int32_t KingSecondShelterBlend[2][65];
extern int32_t KingEndgameBlend[2][65];
extern int32_t PawnEndgameBlend[2][65];

// Pattern flags found at the root (not in endgame-like classes).
enum RootPatternFlag {
  PatternMinorityWhite = 0x01,  // queen-side structure favouring Black's majority
  PatternMinorityBlack = 0x02,
  PatternStonewall = 0x04,  // the opponent's d4/f4 wall against the own king side
  PatternHFile = 0x08,      // h-pawns locked with an opponent minor on g5
  PatternAFile = 0x10,      // a-pawns locked with an opponent minor on b5
};
extern int32_t RootPatternFlags;

// Stamps for cached evaluation data: entries made under other root tables stop matching.
extern uint32_t EvalSignature;  // evaluation cache
extern uint32_t PawnStamp;      // pawn-structure table

// Piece counts of the root position, shared by the steps that build the root tables.
struct RootCounts {
  const int8_t* board;
  int pawns[2], knights[2], bishops[2], rooks[2], queens[2];
  int pawnsOnFile[2][10];
  int lastBishopDark[2];  // colour of the square of the side's last bishop
  int material[2], nonPawn[2];
  int development[2];  // pieces on b1, g1, c1, f1, e1 (Black: b8, g8, c8, f8, e8)
  int king[2];
  int phaseClass;
  int castling;  // StateFlags castling bits
  int side;      // side to move
};

// Whether `side` has a piece of `kind` on the square named from White's view (mirrored
// for Black).
inline int RootHas(const RootCounts* rc, int side, int kind, int whiteFrameSquare) {
  return rc->board[SideSquare(side, whiteFrameSquare)] == (kind | side << 3);
}
inline int RootHasAt(const RootCounts* rc, int side, int kind, int square) {
  return rc->board[square] == (kind | side << 3);
}

// The constant base tables the piece-square tables are built from at every root. Each holds
// 64 values from White's view, indexed by square - 1 (a1 = 0, h8 = 63); a Black piece reads
// the vertical mirror.
extern const int16_t PawnOpeningBase[64];
extern const int16_t PawnEndgameBase[64];
extern const int16_t KnightBase[64];
extern const int16_t BishopBase[64];
extern const int16_t RookOpeningBase[64];
extern const int16_t RookEndgameBase[64];
extern const int16_t QueenOpeningBase[64];
extern const int16_t QueenEndgameBase[64];
extern const int16_t KingShelterBase[64];
extern const int16_t KingSecondShelterBase[64];
extern const int16_t KingCentralBase[64];
extern const int16_t KingEndgameBase[64];
extern const int16_t KingBareBase[64];
extern const int16_t KingBareBishopKnightBase[64];  // dark corners a1 and h8 lowest

// A base table's value for a piece of `side` on square sq.
inline int BaseValue(const int16_t* table, int side, int sq) { return table[SideSquare(side, sq) - 1]; }
