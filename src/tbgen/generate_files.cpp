// Tablebase files from generated tables, and the work directory of a long generation.
#include "tbgen/generate_files.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tablebase/endgame_table.h"
#include "tablebase/index_tables.h"
#include "tbgen/datacomp_write.h"
#include "tbgen/index_count.h"

namespace {

// Shared by the three passes that fill one side's file buffer. The counters are atomic because the
// passes may be split over threads by the session's run hook. A fault with no file index behind it
// is recorded with index `count`.
struct FillJob {
  const GenTable* table;
  int record;
  int side;  // the file's side to move
  int twoByte;
  TbIndexRoutine routine;
  uint64_t count;  // entries of the file
  uint8_t* buffer;
  std::atomic<uint64_t> faults;   // legal positions without a value, or with two
  std::atomic<uint64_t> tooLong;  // distances that do not fit one byte
  std::atomic<uint64_t> firstFault;
};

// Entries are read and written a byte at a time: positions that the symmetries fold onto one
// index are filled with the same code by whichever thread meets them.
int LoadEntry(const FillJob* job, uint64_t index) {
  // One-byte entries read back as signed, so the unset code -128 compares equal to UnsetCode.
  if (!job->twoByte) return int8_t(std::atomic_ref<uint8_t>(job->buffer[index]).load(std::memory_order_relaxed));
  // Two-byte entries are little-endian: the low byte at 2*index, the high byte after it,
  // sign-extended through int16_t.
  int low = std::atomic_ref<uint8_t>(job->buffer[2 * index]).load(std::memory_order_relaxed);
  int high = std::atomic_ref<uint8_t>(job->buffer[2 * index + 1]).load(std::memory_order_relaxed);
  return int16_t(uint16_t(low | high << 8));
}

void StoreEntry(FillJob* job, uint64_t index, int code) {
  if (!job->twoByte) {
    std::atomic_ref<uint8_t>(job->buffer[index]).store(uint8_t(code), std::memory_order_relaxed);
    return;
  }
  // Each byte is stored on its own, in the same little-endian order that LoadEntry reads.
  std::atomic_ref<uint8_t>(job->buffer[2 * index]).store(uint8_t(code & 0xFF), std::memory_order_relaxed);
  std::atomic_ref<uint8_t>(job->buffer[2 * index + 1]).store(uint8_t((code >> 8) & 0xFF), std::memory_order_relaxed);
}

// Entries no position has filled yet hold a code no value takes.
int UnsetCode(const FillJob* job) { return job->twoByte ? -32768 : -128; }

// Only the call whose fetch_add sees zero stores an index, so firstFault keeps the index of the
// fault counted first, or `count` when that fault had no index.
void NoteFault(FillJob* job, uint64_t index) {
  if (job->faults.fetch_add(1, std::memory_order_relaxed) == 0) job->firstFault.store(index, std::memory_order_relaxed);
}

// First pass: every entry gets the unset code, so ScatterRange can tell filled entries from empty
// ones and ClosingRange can find the entries no position reached.
void UnsetRange(void* arg, uint64_t begin, uint64_t end) {
  FillJob* job = static_cast<FillJob*>(arg);
  for (uint64_t index = begin; index < end; index++) StoreEntry(job, index, UnsetCode(job));
}

// The record's square lists of a generator position.
void ListsOfPosition(const GenPos* pos, int32_t white[TbSquareListSize], int32_t black[TbSquareListSize], int32_t* ep) {
  // used[color][kind] counts the men of each kind placed so far. A king goes to slot 0, and men of
  // kind k fill slots 4k, 4k+1 and so on; for example, the second man of kind 2 lands in slot 9.
  int used[2][6] = {};
  for (int i = 0; i < TbSquareListSize; i++) white[i] = black[i] = 0;
  for (int i = 0; i < pos->men; i++) {
    int32_t* list = pos->color[i] == 0 ? white : black;
    int kind = pos->kind[i];
    list[kind == GenKing ? 0 : 4 * kind + used[pos->color[i]][kind]++] = pos->sq[i];
  }
  *ep = TbNoEnPassant;
  // The en-passant square is one rank behind the man that can be taken: a white man on 28 gives
  // 20, a black man on 28 gives 36.
  if (pos->epMan >= 0) *ep = pos->sq[pos->epMan] + (pos->color[pos->epMan] == 0 ? -8 : 8);
}

// Over the generator's numbers of the file's side: each legal position's code goes to the
// entry of its index.
void ScatterRange(void* arg, uint64_t begin, uint64_t end) {
  FillJob* job = static_cast<FillJob*>(arg);
  const GenTable* table = job->table;
  for (uint64_t n = begin; n < end; n++) {
    uint16_t value = GenStoredValue(table, job->side, n);
    // Generator numbers holding GenBroken stand for no position and are left out.
    if (value == GenBroken) continue;
    GenPos pos;
    int32_t white[TbSquareListSize], black[TbSquareListSize], ep;
    if (!GenDecodeSquares(&table->mat, job->side, n, &pos)) {
      // A number that does not decode is a fault with no file index.
      NoteFault(job, job->count);
      continue;
    }
    ListsOfPosition(&pos, white, black, &ep);
    uint64_t index = job->routine(white, black, ep, 0);
    // An index outside the file is also a fault without an index.
    if (index >= job->count) {
      NoteFault(job, job->count);
      continue;
    }
    bool mateNow;
    int moves = GenValueMoves(value, &mateNow);
    // An over-long distance is only counted here and its entry is still written;
    // GenWriteTableFiles refuses the file afterwards.
    if (!job->twoByte && (moves > TbByteLongest || moves < -TbByteLongest))
      job->tooLong.fetch_add(1, std::memory_order_relaxed);
    int code = job->twoByte ? EncodeTableWord(moves, mateNow) : EncodeTableByte(moves, mateNow);
    // Positions that the symmetries fold onto one index must give one code. Any held code other
    // than the unset one that differs from this code counts as a fault.
    int held = LoadEntry(job, index);
    if (held != code && held != UnsetCode(job)) NoteFault(job, index);
    StoreEntry(job, index, code);
  }
}

// Entries no position reached: "no position" unless a legal position stands behind them.
void ClosingRange(void* arg, uint64_t begin, uint64_t end) {
  FillJob* job = static_cast<FillJob*>(arg);
  for (uint64_t index = begin; index < end; index++) {
    // Entries filled by ScatterRange are kept. Every other entry gets the broken code, and it is a
    // fault only when the index rebuilds into a legal position.
    if (LoadEntry(job, index) != UnsetCode(job)) continue;
    int32_t white[TbSquareListSize], black[TbSquareListSize], ep;
    if (TbIndexToPosition(job->record, job->side, index, white, black, &ep) &&
        TbPositionIsLegal(job->record, job->side, white, black, ep))
      NoteFault(job, index);
    StoreEntry(job, index, job->twoByte ? TbWordBroken : TbByteBroken);
  }
}

// Part names: "." and the part digit ('0'..'9', then 'a', 'b', ...) for split records.
char PartDigit(int part) { return char(part < 10 ? '0' + part : 'a' + part - 10); }

// Split records are cut into 2^31-byte parts, the largest input CompressDatacomp accepts. The part
// count is bytes/PartBytes + 1: 2^31+5 bytes give two parts of 2^31 and 5 bytes. Returns 1, or 0
// with a message in session->error.
int WriteParts(GenSession* session, const EndgameRecord* record, int side, const uint8_t* data, uint64_t bytes) {
  constexpr uint64_t PartBytes = uint64_t(1) << 31;
  int parts = (record->flags & EndgameSplit) ? int(bytes / PartBytes) + 1 : 1;
  const char* extension = side == 0 ? "nbw" : "nbb";
  for (int part = 0; part < parts; part++) {
    char path[1024];
    if (record->flags & EndgameSplit)
      snprintf(path, sizeof path, "%s/%s.%c.%s", session->outDir, record->name, PartDigit(part), extension);
    else snprintf(path, sizeof path, "%s/%s.%s", session->outDir, record->name, extension);
    uint64_t from = uint64_t(part) * PartBytes, size = bytes - from < PartBytes ? bytes - from : PartBytes;
    // When bytes is an exact multiple of PartBytes the count has one part too many; that part
    // would start at the end, so the loop stops instead of writing an empty file.
    if (parts > 1 && from >= bytes) break;
    if (session->compressed) {
      strncat(path, ".emd", sizeof path - strlen(path) - 1);
      // WriteDatacompFile reads the file back and removes it when it does not match.
      if (!WriteDatacompFile(path, data + from, size, nullptr, session->error, sizeof session->error)) return 0;
      continue;
    }
    FILE* file = fopen(path, "wb");
    bool ok = file != nullptr && fwrite(data + from, 1, size_t(size), file) == size;
    if (file && fclose(file) != 0) ok = false;
    if (!ok) {
      snprintf(session->error, sizeof session->error, "cannot write %.200s", path);
      remove(path);
      return 0;
    }
  }
  return 1;
}

}  // namespace

// Returns 1 when every side's files are written, or 0 with a message in session->error.
int GenWriteTableFiles(GenSession* session, const GenTable* table, int longDistances) {
  BuildTablebaseIndex();
  int record = EndgameRecordByName(table->mat.name);
  // A record number of zero or below means the name is not in the table list.
  if (record <= 0) {
    snprintf(session->error, sizeof session->error, "%s: no such endgame in the table list", table->mat.name);
    return 0;
  }
  const EndgameRecord* r = &EndgameTable[record];
  // Symmetric records get only the White-to-move file.
  int sides = (r->flags & EndgameSymmetric) ? 1 : 2;
  int twoByte = (r->flags & EndgameTwoByte) || longDistances ? 1 : 0;
  for (int side = 0; side < sides; side++) {
    uint64_t count = side == 0 ? r->countWhite : r->countBlack;
    uint64_t bytes = count * (twoByte ? 2 : 1);
    // The size_t check rejects a byte count that would be cut short on a system with a narrow
    // size_t.
    uint8_t* buffer = size_t(bytes) == bytes ? static_cast<uint8_t*>(malloc(size_t(bytes))) : nullptr;
    FillJob* job = static_cast<FillJob*>(calloc(1, sizeof(FillJob)));
    if (!buffer || !job) {
      free(buffer);
      free(job);
      snprintf(session->error, sizeof session->error, "%s: not enough memory to write %llu entries", r->name,
               (unsigned long long)count);
      return 0;
    }
    job->table = table, job->record = record, job->side = side, job->twoByte = twoByte, job->buffer = buffer;
    job->routine = side == 0 ? r->indexWhite : r->indexBlack;
    job->count = count;
    // firstFault starts at `count`, the value that stands for no index, until NoteFault records a
    // fault.
    job->firstFault.store(count);
    if (session->hooks.pass) session->hooks.pass(session->hooks.state, r->name, "write", 0.95, 1.0);
    const GenWork steps[3] = {UnsetRange, ScatterRange, ClosingRange};
    // The order is required: ScatterRange relies on every entry being unset, and ClosingRange
    // relies on the scatter being complete. The first and last passes run over file entries, and
    // the middle pass runs over the generator numbers of one side.
    const uint64_t lengths[3] = {count, table->sideSize, count};
    for (int step = 0; step < 3; step++) {
      if (session->hooks.run) session->hooks.run(session->hooks.state, steps[step], job, lengths[step]);
      else steps[step](job, 0, lengths[step]);
    }
    int ok = 1;
    // Faults are reported before too-long distances, and in both cases no file is written for that
    // side.
    if (job->faults.load() != 0) {
      snprintf(session->error, sizeof session->error,
               "%s: %llu legal positions of the file layout have no generated value (first index %llu); nothing "
               "written",
               r->name, (unsigned long long)job->faults.load(), (unsigned long long)job->firstFault.load());
      ok = 0;
    } else if (job->tooLong.load() != 0) {
      snprintf(session->error, sizeof session->error,
               "%s: %llu distances do not fit the table's one-byte entries; nothing written", r->name,
               (unsigned long long)job->tooLong.load());
      ok = 0;
    }
    if (ok) ok = WriteParts(session, r, side, buffer, bytes);
    free(buffer);
    free(job);
    if (!ok) return 0;
  }
  return 1;
}

namespace {

// The file starts with this record; the White-to-move values follow, then Black's.
struct WorkHeader {
  char mark[8];
  char name[8];
  uint64_t sideSize;
  uint32_t wide;
  uint32_t maxValue;
};

constexpr char WorkMark[8] = {'K', 'S', 'T', 'W', 'O', 'R', 'K', '1'};

void WorkPath(const char* workDir, const GenTable* table, const char* suffix, char* path, size_t size) {
  snprintf(path, size, "%s/%s.work%s", workDir, table->mat.name, suffix);
}

uint64_t SideBytes(const GenTable* table) { return table->sideSize * (table->wide ? 2 : 1); }

// Reads or writes `bytes` bytes in pieces stdio takes on every system.
bool Transfer(FILE* file, uint8_t* data, uint64_t bytes, bool writing) {
  // Each stdio call moves at most 2^26 bytes.
  constexpr uint64_t Piece = uint64_t(1) << 26;
  for (uint64_t done = 0; done < bytes;) {
    size_t n = size_t(bytes - done < Piece ? bytes - done : Piece);
    size_t moved = writing ? fwrite(data + done, 1, n, file) : fread(data + done, 1, n, file);
    if (moved != n) return false;
    done += n;
  }
  return true;
}

}  // namespace

// Returns 1 when loaded, 0 when the file is absent, does not match the table, or is short or
// longer than expected, and -1 when memory runs out. The value size comes from the file's `wide`
// field, not the table's.
int GenLoadWork(const char* workDir, GenTable* table) {
  char path[1024];
  WorkPath(workDir, table, "", path, sizeof path);
  FILE* file = fopen(path, "rb");
  if (!file) return 0;
  WorkHeader header;
  bool matches = fread(&header, sizeof header, 1, file) == 1 && memcmp(header.mark, WorkMark, 8) == 0 &&
                 strncmp(header.name, table->mat.name, sizeof header.name) == 0 && header.sideSize == table->sideSize &&
                 header.wide <= 1;
  if (!matches) {
    fclose(file);
    return 0;
  }
  const uint64_t bytes = table->sideSize * (header.wide ? 2 : 1);
  uint8_t* values[2] = {nullptr, nullptr};
  if (size_t(bytes) == bytes) {
    values[0] = static_cast<uint8_t*>(malloc(size_t(bytes)));
    values[1] = static_cast<uint8_t*>(malloc(size_t(bytes)));
  }
  if (!values[0] || !values[1]) {
    free(values[0]);
    free(values[1]);
    fclose(file);
    return -1;
  }
  // fgetc must reach EOF, so a file with trailing bytes is rejected.
  bool whole = Transfer(file, values[0], bytes, false) && Transfer(file, values[1], bytes, false) && fgetc(file) == EOF;
  fclose(file);
  if (!whole) {
    free(values[0]);
    free(values[1]);
    return 0;
  }
  table->value[0] = values[0], table->value[1] = values[1];
  table->wide = int(header.wide);
  table->maxValue = uint16_t(header.maxValue);
  // The values now match the work file, so the table counts as saved and no longer parked.
  table->parked = 0;
  table->saved = 1;
  return 1;
}

// The data goes to a ".partial" file that is renamed over the work file only after every write and
// the close succeed; on failure the partial file is removed.
int GenSaveWork(const char* workDir, const GenTable* table, char* error, int size) {
  char path[1024], partial[1024];
  WorkPath(workDir, table, "", path, sizeof path);
  WorkPath(workDir, table, ".partial", partial, sizeof partial);
  WorkHeader header{};
  memcpy(header.mark, WorkMark, 8);
  strncpy(header.name, table->mat.name, sizeof header.name);
  header.sideSize = table->sideSize;
  header.wide = uint32_t(table->wide);
  header.maxValue = table->maxValue;
  FILE* file = fopen(partial, "wb");
  bool ok = file && fwrite(&header, sizeof header, 1, file) == 1 &&
            Transfer(file, table->value[0], SideBytes(table), true) &&
            Transfer(file, table->value[1], SideBytes(table), true);
  if (file && fclose(file) != 0) ok = false;
  if (ok) ok = rename(partial, path) == 0;
  if (!ok) {
    remove(partial);
    snprintf(error, size_t(size), "cannot write %.200s", path);
  }
  return ok ? 1 : 0;
}

// A parked table is usable only after GenLoadWork returns 1; both 0 and -1 fail here.
int GenUnpark(GenSession* session, GenTable* table) {
  if (!table->parked) return 1;
  if (GenLoadWork(session->workDir, table) == 1) return 1;
  snprintf(session->error, sizeof session->error, "%s: its work file cannot be read back into memory", table->mat.name);
  return 0;
}

// Frees the memory of every table the job does not read through its exits, once it is big enough
// (sideSize at least workMinSideSize) and not yet parked. Each one is first saved unless `saved`
// is already set. Then every exit table is brought back into memory. Returns 0 with a message when
// a save or load fails.
int GenMakeRoomFor(GenSession* session, const GenJob* job) {
  for (int i = 0; i < session->count; i++) {
    GenTable* table = session->tables[i];
    bool read = false;
    for (int k = 0; k < job->exitCount; k++) read = read || job->exits[k].table == table;
    if (read || table->parked || table->sideSize < session->workMinSideSize) continue;
    if (!table->saved && !GenSaveWork(session->workDir, table, session->error, sizeof session->error)) return 0;
    table->saved = 1;
    free(table->value[0]);
    free(table->value[1]);
    table->value[0] = table->value[1] = nullptr;
    table->parked = 1;
  }
  for (int k = 0; k < job->exitCount; k++)
    if (job->exits[k].table && !GenUnpark(session, const_cast<GenTable*>(job->exits[k].table))) return 0;
  return 1;
}
