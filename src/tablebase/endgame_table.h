// The known endgames: one record per material combination of up to six pieces (kings
// included), in the fixed order of the tablebase file family, with each side's index count
// and index routine. The files' runtime state (paths, handles, cache maps) lives in the
// registry, in a parallel table indexed by the same record numbers. The records themselves
// are written by tools/tb_index_table into endgame_records.inc.
#pragma once
#include <cstdint>

#include "tablebase/index_layout.h"

// Record flags.
constexpr uint32_t EndgameSymmetric = 1;  // both sides have the same material: one file
constexpr uint32_t EndgameTwoByte = 2;    // entries are 16-bit little-endian
constexpr uint32_t EndgameSplit = 4;      // stored in parts of at most 2^31 bytes

struct EndgameRecord {
  uint32_t flags;
  TbIndexRoutine indexWhite;  // White to move in the record's colours
  TbIndexRoutine indexBlack;
  char name[8];         // lower-case piece letters, zero-padded: "kqkr"
  uint64_t countWhite;  // number of indexes with White to move
  uint64_t countBlack;
};

extern const EndgameRecord EndgameTable[EndgameRecordCount];

// Record number of a name such as "kqkr", 0 when there is none.
int EndgameRecordByName(const char* name);

// Counts: White pawns, knights, bishops, rooks, queens, then the same for Black. The result
// is the record number when the record's stronger side is White, its negation when the
// colours are swapped, 0 when no file of that endgame is registered (or a count is outside
// 0..4).
int EndgameLookup(const int32_t counts[10]);

// Enters a record under its own counts and, unless it is symmetric, under the swapped
// counts with the negated number; 1 on success.
int EnterEndgameLookup(int record);
void ClearEndgameLookup();

// The counts of an endgame name such as "kqkr" (White's pieces after the first 'k', Black's
// after the second); 1 when the name is well formed. The one reader of endgame names: the
// lookup, the index layouts, the record flags and the generator all count through it.
int CountsOfEndgameName(const char* name, int32_t counts[10]);

// Builds the shared index tables and every record's layout (from its name); idempotent and
// safe from several threads. Every index routine runs it first.
void BuildTablebaseIndex();

// The index routines of the endgame table: one instantiation per record and side, each a
// thin entry into the shared encoder with that record's layout.
template <int Record, int Side>
uint64_t TbRecordIndex(const int32_t* white, const int32_t* black, int32_t epSquare, int32_t flip) {
  BuildTablebaseIndex();
  return TbEncode(TbLayouts[Record][Side], white, black, epSquare, flip);
}

// Black to move in a symmetric record: the colour-swapped position with White to move.
template <int Record>
uint64_t TbSymmetricBlackIndex(const int32_t* white, const int32_t* black, int32_t epSquare, int32_t flip) {
  return TbRecordIndex<Record, 0>(black, white, epSquare, flip ? 0 : 1);
}
