// The registry of tablebase files: which file parts of which endgame sides were found and
// checked, their open handles and locks, and the largest number of pieces available. Its
// table runs parallel to EndgameTable (the same record numbers). Also the readers-and-writer
// gate that guards the tablebase state.
#pragma once
#include <cstdint>

#include "tablebase/endgame_table.h"
#include "tablebase/tb_lock.h"

// The registrations, the cache and the files they name are read by any number of probes at
// once and rewritten only by registration and exit, which wait until no probe is inside.
// A waiting writer keeps new probes out, so a stream of probes cannot starve it.
void EnterTbReading();
void LeaveTbReading();
void EnterTbWriting();  // the caller holds the exports' initialisation lock: one writer at a time
void LeaveTbWriting();

struct DatacompFile;

// The block map of a file side: the cached blocks of that side (block cache), found through
// 32 buckets by the low five bits of the block number, each with its lock and chain head.
struct TbBucket {
  TbLock lock;
  uint32_t head;  // the chain of cached blocks whose number has these low five bits
};
constexpr int TbBucketCount = 32;
struct TbBlockMap {
  TbBucket buckets[TbBucketCount];
};

constexpr int MaxTablebaseParts = 18;  // a split side holds at most 2^31 bytes per part

// One side to move of one record. A symmetric record uses side 0 only.
struct TbFileSide {
  char* paths[MaxTablebaseParts];               // registered file names (allocated), null when absent
  int64_t openHandles[MaxTablebaseParts];       // platform handle + 1 of an open part; 0 when closed
  DatacompFile* compressed[MaxTablebaseParts];  // descriptor of a compressed part, null for a plain file
  TbBlockMap* blockMap;                         // the side's cached blocks (block cache), null until registered
  // What the registered files turned out to be: entries of 1 or 2 bytes (0 while nothing is
  // registered), and whether they are parts named "name.0.nbw", "name.1.nbw", ...
  uint8_t entrySize;
  uint8_t split;
  TbLock lock;  // guards the handles
};

struct TbRecordFiles {
  TbFileSide side[2];
};

extern TbRecordFiles TbRecords[EndgameRecordCount];
extern int32_t TbMaxPieces;  // largest number of pieces of a registered record: 0, 3..6

// Registers every tablebase file found in a list of directories separated by ',' or ';'
// after dropping the old registrations; returns the largest number of pieces available.
int RegisterTablebasePaths(const char* list);
// Drops every registration and closes every file.
void ReleaseRegistrations();
// The open handle of a registered part, opening it when needed (after closing the idle
// files once if that fails); NoFileHandle when it cannot be had. The caller holds the side's lock.
int64_t OpenPartFile(TbFileSide* fileSide, int part);
// Closes every open tablebase file (they are reopened on demand).
void CloseAllTablebaseFiles();
// The same while the caller holds `held`'s lock: skips that side and every side whose
// lock another thread holds, so that no two threads wait on each other.
void CloseIdleTablebaseFiles(const TbFileSide* held);

// The file side that holds a side to move: 0 for symmetric records.
int TableSideOf(int record, int side);
// 1 when at least one part of the file side has a registered path.
int FileSideIsRegistered(int record, int tableSide);
uint64_t IndexCountOf(int record, int tableSide);
// The layout the record's flags give (the one our generator writes): entries of 1 or 2
// bytes, and the number of part files of a side.
int EntrySizeOf(int record);
int PartCountOf(int record, int tableSide);
// Entries a part file holds: all of them for a table in one file; 2^31 one-byte or 2^30
// two-byte entries per part of a split table, the rest in its last part; 0 past the end.
uint64_t PartEntriesOf(int record, int tableSide, int part);
// The same for the layout a side's files were registered with (files of other generators
// may differ from the flags in width and in naming): entry size 0 when not registered.
int RegisteredEntrySize(int record, int tableSide);
uint64_t RegisteredPartEntries(int record, int tableSide, int part);

// The bytes counted for decompression: each registered compressed part's descriptor and,
// once one is registered, the four work buffers.
extern int32_t TbDecompressionBytes;
