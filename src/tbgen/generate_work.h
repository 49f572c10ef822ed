// The work directory of a long generation: the values of solved tables saved on disk, so
// that memory holds only the tables the current one reads, and so that a later run with the
// same directory takes up the saved tables instead of solving them again.
#pragma once

#include "tbgen/generate_tables.h"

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
