// The generator's files: a generated table written as tablebase files, the value code of
// their entries, and the work directory that holds solved tables during a long generation.
#pragma once
#include <cstdint>

#include "tbgen/generate_session.h"

// Writing a generated table as tablebase files: for every index of the record's layout the
// value of the position behind it, White to move in .nbw and Black to move in .nbb (one file
// for symmetric records), split into parts where the record says so.
// Entries take two bytes when the record says so or when `longDistances` (a distance past
// the 126 moves of a byte): the reader takes the width from the file's size. 1 when the
// files were written; 0 with a message in session->error otherwise.
int GenWriteTableFiles(GenSession* session, const GenTable* table, int longDistances);

// The work directory of a long generation: the values of solved tables saved on disk, so
// that memory holds only the tables the current one reads, and so that a later run with the
// same directory takes up the saved tables instead of solving them again.
// Tables smaller than this stay in memory: saving them would gain little (five-piece
// tables are larger, four-piece ones smaller).
constexpr uint64_t GenWorkMinSideSize = uint64_t(1) << 24;

// Loads a table's values from its work file when one matching its material and size is
// there: 1 when loaded, 0 when there is none (or it is unreadable or for other values), -1
// when memory is short.
int GenLoadWork(const char* workDir, GenTable* table);
// Saves a table's values in its work file (written whole, then renamed into place); 0 with a
// message in error on failure.
int GenSaveWork(const char* workDir, const GenTable* table, char* error, int size);
// Before `job` is solved: every table it reads is in memory, and every other table of at
// least session->workMinSideSize numbers a side is saved (once) and taken out of memory.
// 0 with session->error set on failure.
int GenMakeRoomFor(GenSession* session, const GenJob* job);
// A parked table back in memory; 0 with session->error set on failure.
int GenUnpark(GenSession* session, GenTable* table);

// The value code of tablebase files: the result for the side to move, in moves.
// Two-byte entries (little-endian): mate in n -> 32767 - n, mated in n -> n - 32767,
// checkmated now -> -32767, draw -> 0, no position behind the index -> 32767.
// One-byte entries: mate in n (1..126) -> 127 - n, mated in n -> n - 127, checkmated now
// -> -127, draw -> 0, no position -> 127.
constexpr int16_t TbWordBroken = 32767;
constexpr int8_t TbByteBroken = 127;
constexpr int TbByteLongest = 126;  // the longest mate a one-byte entry holds

// `moves`: +n the side to move mates in n, -n it is mated in n, 0 a draw; `mateNow` marks
// the side to move checkmated (moves is then 0).
inline int16_t EncodeTableWord(int moves, bool mateNow) {
  if (mateNow) return -32767;
  if (moves > 0) return int16_t(32767 - moves);
  if (moves < 0) return int16_t(-32767 - moves);
  return 0;
}

inline int8_t EncodeTableByte(int moves, bool mateNow) {
  if (mateNow) return -127;
  if (moves > 0) return int8_t(127 - moves);
  if (moves < 0) return int8_t(-127 - moves);
  return 0;
}
