// The host's tablebase settings (settings file, cache size) and the exported tablebase
// functions of kestrane.h that start, size and stop the tablebases with them.
#include "tablebase/tb_settings.h"

#include <cstdint>
#include <cstring>

#include "kestrane.h"
#include "platform/platform.h"
#include "tablebase/block_cache.h"
#include "tablebase/endgame_table.h"
#include "tablebase/probe.h"
#include "tablebase/registry.h"

const char TablebaseSettingsFile[] = "Morvelin.ini";

uint64_t CacheBytesOfKilobytes(int64_t kilobytes) {
  if (kilobytes <= int64_t(MinTableCacheBytes / 1024)) return MinTableCacheBytes;
  if (kilobytes >= int64_t(MaxTableCacheBytes / 1024)) return MaxTableCacheBytes;
  return uint64_t(kilobytes) * 1024;
}

uint64_t CacheBytesOfText(const char* text) {
  if (!text || !text[0]) return MinTableCacheBytes;
  while (*text == ' ' || *text == '\t') ++text;
  int negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  int64_t kilobytes = 0;
  // Digits past the largest cache size change nothing: stop counting there.
  for (; *text >= '0' && *text <= '9'; ++text)
    if (kilobytes <= int64_t(MaxTableCacheBytes)) kilobytes = kilobytes * 10 + (*text - '0');
  return CacheBytesOfKilobytes(negative ? -kilobytes : kilobytes);
}

uint64_t ReadTablebaseSettings(char* path, int pathSize) {
  ReadProfileText(TablebaseSettingsFile, "Tablebase", "Path", path, pathSize);
  char cache[64];
  ReadProfileText(TablebaseSettingsFile, "Tablebase", "CacheSizeKB", cache, sizeof cache);
  return CacheBytesOfText(cache);
}

// The exported tablebase functions. Initialisation and exit are counted and serialised by
// one lock; probes run concurrently, each file side guarded by its own lock, and the first
// initialisation and the last exit wait until no probe is running before they change the
// registrations and the cache.
#define EXPORT extern "C" KESTRANE_API

static TbLock TbInitLock;
static int32_t TbReferenceCount;
static uint64_t TbCacheBytes;

// The first user registers the directories, allocates the cache and lays it out empty;
// later users only count. The caller holds TbInitLock.
static int InitTablebases(const char* paths, uint64_t cacheBytes) {
  if (TbReferenceCount == 0) {
    BuildTablebaseIndex();
    EnterTbWriting();
    RegisterTablebasePaths(paths);
    TbCacheBytes = AllocateTableCache(cacheBytes);
    if (TbCacheBytes < MinTableCacheBytes) ReleaseRegistrations();  // too little memory: no tablebases
    CloseAllTablebaseFiles();
    LayoutTableCache(TableCacheBlocksOf(TbCacheBytes));
    LeaveTbWriting();
  }
  ++TbReferenceCount;
  return TbMaxPieces;
}

EXPORT void KESTRANE_CDECL TBInit() {
  static char paths[TablebasePathSize];
  LockTb(&TbInitLock);
  uint64_t cacheBytes = TbReferenceCount == 0 ? ReadTablebaseSettings(paths, sizeof paths) : 0;
  InitTablebases(paths, cacheBytes);
  UnlockTb(&TbInitLock);
}

EXPORT int32_t KESTRANE_CDECL TBInitExtern(const char* paths, int32_t cacheKb) {
  LockTb(&TbInitLock);
  int pieces = InitTablebases(paths, CacheBytesOfKilobytes(cacheKb));
  UnlockTb(&TbInitLock);
  return pieces;
}

EXPORT void KESTRANE_CDECL TBExit() {
  LockTb(&TbInitLock);
  if (TbReferenceCount > 0 && --TbReferenceCount == 0) {
    EnterTbWriting();
    CloseAllTablebaseFiles();
    FreeTableCache();
    ReleaseRegistrations();
    TbCacheBytes = 0;
    LeaveTbWriting();
  }
  UnlockTb(&TbInitLock);
}

EXPORT int32_t KESTRANE_CDECL TBMaxPiece() {
  LockTb(&TbInitLock);
  int pieces = TbReferenceCount > 0 ? TbMaxPieces : 0;
  UnlockTb(&TbInitLock);
  return pieces;
}

EXPORT int32_t KESTRANE_CDECL TBHasEndgames(uint8_t* present, int32_t count) {
  if (!present) return 0;
  LockTb(&TbInitLock);
  for (int record = 0; record < count && record < EndgameRecordCount; ++record) {
    int both = record > 0 && FileSideIsRegistered(record, 0) && FileSideIsRegistered(record, TableSideOf(record, 1));
    present[record] = uint8_t(both);
  }
  UnlockTb(&TbInitLock);
  return count;
}

EXPORT void KESTRANE_CDECL TBNewGame() {
  LockTb(&TbInitLock);
  if (TbCacheBytes) CloseAllTablebaseFiles();
  UnlockTb(&TbInitLock);
}

EXPORT int32_t KESTRANE_CDECL TBGetDecompressTableSize() { return TbDecompressionBytes; }

EXPORT int32_t KESTRANE_CDECL TBProbeList(const int32_t* counts, const int32_t* whiteSquares,
                                          const int32_t* blackSquares, int32_t side, int32_t epSquare,
                                          int32_t* result) {
  return ProbeTablebaseList(counts, whiteSquares, blackSquares, side, epSquare, result);
}
