// The 96-byte learning record: its fields and little-endian encoding, its text for people,
// the soundness checks that keep a damaged or foreign record out of the transposition table,
// and the settings signature stored with it.
#pragma once
#include <cstdint>
#include "base/types.h"

constexpr int LearningRecordSize = 96;

// Bound byte of a record, laid out like the bound bits of a table entry's word 3.
constexpr uint8_t LearnedUpperBound = 0x40;
constexpr uint8_t LearnedLowerBound = 0x80;

struct LearningRecord {
  uint32_t lock;  // second position key of the root
  Move bestMove;
  uint32_t secondMove;  // always 0
  int16_t score;        // root score plus the draw score
  int8_t depth;
  uint8_t bound;       // 0 exact, LearnedUpperBound or LearnedLowerBound
  uint32_t slotKey;    // first position key of the root
  uint32_t signature;  // settings signature
  uint8_t side;        // side to move
  uint8_t pieceCount;  // occupied squares
  uint16_t reserved;   // always 0
  Move reply;          // expected reply, 0 for none
  int8_t board[65];    // squares 1..64; entry 0 is not stored
};

void EncodeLearningRecord(const LearningRecord* record, uint8_t bytes[LearningRecordSize]);
void DecodeLearningRecord(const uint8_t bytes[LearningRecordSize], LearningRecord* record);

// Word 3 of the table entry that bytes 12-15 of the record form.
uint32_t LearnedEntryWord3(const LearningRecord* record);

// A learning record as one line of text, for people reading what the engine learned.

constexpr int LearningTextSize = 256;

// "<FEN> best e2e4 reply e7e5 score 25 depth 9 bound exact signature 1a2b3c4d": the FEN
// of the stored board and side to move (castling and en passant are not stored, so "-"),
// moves in coordinate text ("-" for none). Bytes that are no piece, side, move or bound
// show as "?", so a damaged record prints as safely as a sound one.
void LearningRecordText(const LearningRecord* record, char out[LearningTextSize]);

// Soundness checks that keep a damaged or foreign learning record out of the
// transposition table.

// 1 when the record's result fields are those a search writes: a real iteration's depth,
// score and bound, and zero where the layout has zeros.
int LearningRecordFieldsAreSound(const LearningRecord* record);
// 1 when the board is playable (piece codes included), its keys are the record's keys and
// the best move is one the side to move can make on it (castling and en passant where the
// placement allows). The caller checks the piece count.
int LearnedMoveIsSound(const LearningRecord* record);

// For the record of the current root, once LearnedMoveIsSound accepted it: 1 when its best
// move is legal under the root's flags and its reply is pseudo-legal in the position after
// it, whose keys it fills in.
int LearnedReplyIsSound(const LearningRecord* record, uint32_t rootFlags, uint32_t* childKey1, uint32_t* childKey2);

// The settings signature: a 32-bit value that changes whenever an option that affects
// play changes, stored with every learning record.

uint32_t SettingsSignature();
