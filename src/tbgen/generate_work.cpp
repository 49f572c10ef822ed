/*
 * Keeps solved tables' values in per-table work files, so that large tables can leave memory and a
 * later run can take them up again. GenSaveWork writes a header and both sides' value arrays to a
 * .partial file, then renames it over the work file. GenLoadWork accepts a file only when its
 * mark, name, side size and width flag match and it ends exactly after the two arrays.
 * GenMakeRoomFor parks every large table the coming job does not read, writing it first unless its
 * saved flag is set, and then brings back through GenUnpark the tables the job reads.
 */
#include "tbgen/generate_work.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The file starts with this record; the White-to-move values follow, then Black's.
struct WorkHeader {
  char mark[8];
  char name[8];
  uint64_t sideSize;
  uint32_t wide;
  uint32_t maxValue;
};

// GenSaveWork writes these bytes and GenLoadWork compares them byte for byte; a file starting with
// anything else is treated as absent.
constexpr char WorkMark[8] = {'K', 'S', 'T', 'W', 'O', 'R', 'K', '1'};

void WorkPath(const char* workDir, const GenTable* table, const char* suffix, char* path, size_t size) {
  snprintf(path, size, "%s/%s.work%s", workDir, table->mat.name, suffix);
}

// One byte per value, or two when the table is wide: a side of 2^24 values takes 2^25 bytes when
// wide.
uint64_t SideBytes(const GenTable* table) { return table->sideSize * (table->wide ? 2 : 1); }

// Reads or writes `bytes` bytes in pieces stdio takes on every system.
bool Transfer(FILE* file, uint8_t* data, uint64_t bytes, bool writing) {
  // Each stdio call moves at most 2^26 bytes; a short count on any piece fails the whole transfer.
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

int GenLoadWork(const char* workDir, GenTable* table) {
  char path[1024];
  WorkPath(workDir, table, "", path, sizeof path);
  FILE* file = fopen(path, "rb");
  if (!file) return 0;
  WorkHeader header;
  bool matches = fread(&header, sizeof header, 1, file) == 1 && memcmp(header.mark, WorkMark, 8) == 0 &&
                 strncmp(header.name, table->mat.name, sizeof header.name) == 0 &&
                 header.sideSize == table->sideSize && header.wide <= 1;
  if (!matches) {
    fclose(file);
    return 0;
  }
  // The width comes from the header rather than the table, so a file saved after the table went
  // wide loads with its two-byte values.
  const uint64_t bytes = table->sideSize * (header.wide ? 2 : 1);
  uint8_t* values[2] = {nullptr, nullptr};
  // Where size_t is narrower than 64 bits, a size that does not fit skips allocation and is
  // reported as short memory (-1).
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
  // The final fgetc requires the file to end right after the second array; trailing bytes make the
  // load count as no match (0).
  bool whole = Transfer(file, values[0], bytes, false) && Transfer(file, values[1], bytes, false) &&
               fgetc(file) == EOF;
  fclose(file);
  if (!whole) {
    free(values[0]);
    free(values[1]);
    return 0;
  }
  table->value[0] = values[0], table->value[1] = values[1];
  table->wide = int(header.wide);
  table->maxValue = uint16_t(header.maxValue);
  // The values in memory now equal the file, so the saved flag lets a later park free them without
  // writing again.
  table->parked = 0;
  table->saved = 1;
  return 1;
}

int GenSaveWork(const char* workDir, const GenTable* table, char* error, int size) {
  char path[1024], partial[1024];
  WorkPath(workDir, table, "", path, sizeof path);
  WorkPath(workDir, table, ".partial", partial, sizeof partial);
  WorkHeader header{};
  memcpy(header.mark, WorkMark, 8);
  // The zeroed header pads short names with zeros; a name of eight or more characters fills the
  // field unterminated, which the loader's strncmp over the same eight bytes still matches.
  strncpy(header.name, table->mat.name, sizeof header.name);
  header.sideSize = table->sideSize;
  header.wide = uint32_t(table->wide);
  header.maxValue = table->maxValue;
  FILE* file = fopen(partial, "wb");
  bool ok = file && fwrite(&header, sizeof header, 1, file) == 1 &&
            Transfer(file, table->value[0], SideBytes(table), true) &&
            Transfer(file, table->value[1], SideBytes(table), true);
  if (file && fclose(file) != 0) ok = false;
  // The file takes its real name only after every byte was written and the close succeeded; on any
  // failure the partial file is removed.
  if (ok) ok = rename(partial, path) == 0;
  if (!ok) {
    remove(partial);
    snprintf(error, size_t(size), "cannot write %.200s", path);
  }
  return ok ? 1 : 0;
}

int GenUnpark(GenSession* session, GenTable* table) {
  if (!table->parked) return 1;
  if (GenLoadWork(session->workDir, table) == 1) return 1;
  snprintf(session->error, sizeof session->error, "%s: its work file cannot be read back into memory",
           table->mat.name);
  return 0;
}

int GenMakeRoomFor(GenSession* session, const GenJob* job) {
  for (int i = 0; i < session->count; i++) {
    GenTable* table = session->tables[i];
    bool read = false;
    // A table that one of the job's exits reads stays in memory.
    for (int k = 0; k < job->exitCount; k++) read = read || job->exits[k].table == table;
    if (read || table->parked || table->sideSize < session->workMinSideSize) continue;
    // A table whose saved flag is set is freed without being written again.
    if (!table->saved && !GenSaveWork(session->workDir, table, session->error, sizeof session->error)) return 0;
    table->saved = 1;
    free(table->value[0]);
    free(table->value[1]);
    table->value[0] = table->value[1] = nullptr;
    table->parked = 1;
  }
  // Unparking runs after the parking pass, so the memory freed there is available to the tables
  // reloaded here.
  for (int k = 0; k < job->exitCount; k++)
    if (job->exits[k].table && !GenUnpark(session, const_cast<GenTable*>(job->exits[k].table))) return 0;
  return 1;
}
