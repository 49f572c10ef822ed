#include "tablebase/registry.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "tablebase/datacomp_read.h"
#include "tablebase/endgame_table.h"

TbRecordFiles TbRecords[EndgameRecordCount];
int32_t TbMaxPieces = 0;
int32_t TbDecompressionBytes = 0;

// Drive letters seen during one registration: present drives, and per letter whether it
// was found answering or not ready (a not-ready drive is not touched again).
static uint32_t DriveMask;
static int CompressedFileCount;  // compressed parts registered
static uint8_t DriveChecked[26], DriveNotReady[26];

// Room after a directory for a file name: "kqqkqq" ".a" ".nbw" "_emd" and the terminator.
constexpr size_t FileNameRoom = 32;
constexpr int LastEightThreeRecord = 110;  // names short enough for the 8.3 compressed form

int TableSideOf(int record, int side) { return (EndgameTable[record].flags & EndgameSymmetric) ? 0 : side; }

uint64_t IndexCountOf(int record, int tableSide) {
  return tableSide == 0 ? EndgameTable[record].countWhite : EndgameTable[record].countBlack;
}

int EntrySizeOf(int record) { return (EndgameTable[record].flags & EndgameTwoByte) ? 2 : 1; }

static int IsSplit(int record) { return (EndgameTable[record].flags & EndgameSplit) != 0; }

// Part files of a side of `count` entries of `size` bytes: one, or when split as many as
// needed to keep each within 2^31 bytes.
static int PartCount(uint64_t count, int size, int split) {
  if (!split) return 1;
  uint64_t parts = ((count * uint64_t(size)) >> 31) + 1;
  return parts < uint64_t(MaxTablebaseParts) ? int(parts) : MaxTablebaseParts;
}

static uint64_t PartEntries(uint64_t count, int size, int split, int part) {
  if (part < 0 || part >= PartCount(count, size, split)) return 0;
  if (!split) return count;
  uint64_t perPart = (uint64_t(1) << 31) / uint64_t(size), first = uint64_t(part) * perPart;
  if (first >= count) return 0;
  return count - first < perPart ? count - first : perPart;
}

int PartCountOf(int record, int tableSide) {
  return PartCount(IndexCountOf(record, tableSide), EntrySizeOf(record), IsSplit(record));
}

uint64_t PartEntriesOf(int record, int tableSide, int part) {
  return PartEntries(IndexCountOf(record, tableSide), EntrySizeOf(record), IsSplit(record), part);
}

int RegisteredEntrySize(int record, int tableSide) { return TbRecords[record].side[tableSide].entrySize; }

uint64_t RegisteredPartEntries(int record, int tableSide, int part) {
  const TbFileSide& fileSide = TbRecords[record].side[tableSide];
  if (!fileSide.entrySize) return 0;
  return PartEntries(IndexCountOf(record, tableSide), fileSide.entrySize, fileSide.split, part);
}

int FileSideIsRegistered(int record, int tableSide) {
  for (char* path : TbRecords[record].side[tableSide].paths)
    if (path) return 1;
  return 0;
}

static void CloseSideFiles(TbFileSide* fileSide) {
  for (int64_t& handle : fileSide->openHandles) {
    if (handle) CloseReadOnlyFile(handle - 1);
    handle = 0;
  }
}

void CloseAllTablebaseFiles() {
  for (TbRecordFiles& record : TbRecords)
    for (TbFileSide& fileSide : record.side) {
      LockTb(&fileSide.lock);
      CloseSideFiles(&fileSide);
      UnlockTb(&fileSide.lock);
    }
}

void CloseIdleTablebaseFiles(const TbFileSide* held) {
  for (TbRecordFiles& record : TbRecords)
    for (TbFileSide& fileSide : record.side) {
      if (&fileSide == held || !TryLockTb(&fileSide.lock)) continue;
      CloseSideFiles(&fileSide);
      UnlockTb(&fileSide.lock);
    }
}

int64_t OpenPartFile(TbFileSide* fileSide, int part) {
  if (part < 0 || part >= MaxTablebaseParts || !fileSide->paths[part]) return NoFileHandle;
  if (!fileSide->openHandles[part]) {
    int64_t file = OpenReadOnlyFile(fileSide->paths[part]);
    if (file == NoFileHandle) {  // perhaps out of handles: give back the idle ones and retry
      CloseIdleTablebaseFiles(fileSide);
      file = OpenReadOnlyFile(fileSide->paths[part]);
    }
    if (file == NoFileHandle) return NoFileHandle;
    fileSide->openHandles[part] = file + 1;
  }
  return fileSide->openHandles[part] - 1;
}

// The block cache is empty meanwhile: the exports free it before they release the
// registrations, and lay it out anew after they register.
void ReleaseRegistrations() {
  for (TbRecordFiles& record : TbRecords)
    for (TbFileSide& fileSide : record.side) {
      LockTb(&fileSide.lock);
      CloseSideFiles(&fileSide);
      for (char*& path : fileSide.paths) {
        free(path);
        path = nullptr;
      }
      for (DatacompFile*& descriptor : fileSide.compressed) {
        FreeDatacompFile(descriptor);
        descriptor = nullptr;
      }
      free(fileSide.blockMap);
      fileSide.blockMap = nullptr;
      fileSide.entrySize = 0;
      fileSide.split = 0;
      UnlockTb(&fileSide.lock);
    }
  FreeDatacompWork();
  CompressedFileCount = 0;
  ClearEndgameLookup();
  TbMaxPieces = 0;
  TbDecompressionBytes = 0;
}

// Whether files may be looked for in a directory: a directory on a drive letter needs the
// drive present and ready. Where there are no drive letters every directory may be tried.
static int DriveAnswers(const char* directory) {
  char letter = directory[0];
  int upper = letter & ~0x20;
  if (upper < 'A' || upper > 'Z' || directory[1] != ':') return 1;
  int drive = upper - 'A';
  if (DriveNotReady[drive]) return 0;
  if (DriveChecked[drive]) return 1;
  if (DriveMask != 0 && !(DriveMask >> drive & 1)) return 0;
  if (!DriveIsReady(letter)) {
    DriveNotReady[drive] = 1;
    return 0;
  }
  DriveChecked[drive] = 1;
  return 1;
}

// Writes "<directory><name>[.<part digit>].nbw|.nbb" after the directory (which ends with a
// separator) and returns a pointer to the extension's dot.
static char* BuildFileName(char* buffer, size_t directoryLength, int record, int tableSide, int split, int part) {
  char* out = buffer + directoryLength;
  for (const char* letter = EndgameTable[record].name; *letter && letter < EndgameTable[record].name + 8; ++letter)
    *out++ = *letter;
  if (split) {
    *out++ = '.';
    *out++ = char(part < 10 ? '0' + part : 'a' + part - 10);
  }
  char* extension = out;
  memcpy(out, tableSide == 0 ? ".nbw" : ".nbb", 5);
  return extension;
}

// The entries a compressed part holds, read from its header: every block but the last is
// full, and blocks must be 8 KB. -1 when the header is refused; otherwise *descriptor holds
// the file's descriptor.
static int64_t CompressedPartEntries(int64_t file, int size, DatacompFile** descriptor) {
  if (ReadDatacompHeader(file, descriptor) != 0) return -1;
  uint32_t blocks = DatacompBlockCount(*descriptor), last = DatacompLastBlockBytes(*descriptor);
  // Two-byte entries never straddle a block: a last block of odd size is cut short.
  if (DatacompBlockSize(*descriptor) != uint32_t(DatacompBlockBytes) || last % uint32_t(size) != 0) {
    FreeDatacompFile(*descriptor);
    *descriptor = nullptr;
    return -1;
  }
  return (int64_t(blocks) - 1) * (DatacompBlockBytes / size) + last / uint32_t(size);
}

// Opens the compressed form of a part under its accepted names, in order: "kqkr.nbw.emd",
// then for tables in one file "kqkr_nbw.emd" and "kqkr_nbw_emd", and for the short names
// "kqkrnbw.emd". `name` holds the plain file name; `extension` points at its ".nbw".
static int64_t OpenCompressedPart(char* name, char* extension, int record, int split) {
  const char side[4] = {extension[1], extension[2], extension[3], 0};
  strcpy(extension + 4, ".emd");
  int64_t file = OpenReadOnlyFile(name);
  if (file == NoFileHandle && !split) {
    extension[0] = '_';
    file = OpenReadOnlyFile(name);
    if (file == NoFileHandle) {
      extension[4] = '_';
      file = OpenReadOnlyFile(name);
    }
  }
  if (file == NoFileHandle && record <= LastEightThreeRecord) {
    strcpy(extension, side);
    strcat(extension, ".emd");
    file = OpenReadOnlyFile(name);
  }
  return file;
}

// A way the files of a side may be laid out: entry size and part naming.
struct PartLayout {
  int size;
  int split;
};

// Registers one part of one side of a record found in a directory, for a layout; 1 when
// registered (also when it already was). *opened tells whether a file of the part's names
// was there at all.
static int RegisterPart(char* name, size_t directoryLength, int record, int tableSide, PartLayout layout, int part,
                        int* opened) {
  TbFileSide* fileSide = &TbRecords[record].side[tableSide];
  if (fileSide->paths[part]) return 1;
  uint64_t expected = PartEntries(IndexCountOf(record, tableSide), layout.size, layout.split, part);
  if (expected == 0 || !DriveAnswers(name)) return 0;
  char* extension = BuildFileName(name, directoryLength, record, tableSide, layout.split, part);
  int64_t file = OpenReadOnlyFile(name), entries = -1;
  DatacompFile* descriptor = nullptr;
  if (file != NoFileHandle) {
    int64_t bytes = ReadOnlyFileSize(file);
    if (bytes >= 1) {
      entries = bytes % layout.size == 0 ? bytes / layout.size : -1;
    } else {
      CloseReadOnlyFile(file);
      file = NoFileHandle;
    }
  }
  if (file == NoFileHandle) {
    file = OpenCompressedPart(name, extension, record, layout.split);
    if (file == NoFileHandle) return 0;
    entries = CompressedPartEntries(file, layout.size, &descriptor);
  }
  *opened = 1;
  CloseReadOnlyFile(file);
  // Every part must hold exactly its own share: a cut or padded file would give wrong
  // values or reads past its end.
  if (entries < 0 || uint64_t(entries) != expected || !EnterEndgameLookup(record)) {
    FreeDatacompFile(descriptor);
    return 0;
  }
  if (!fileSide->blockMap) fileSide->blockMap = static_cast<TbBlockMap*>(calloc(1, sizeof(TbBlockMap)));
  char* copy = static_cast<char*>(malloc(strlen(name) + 1));
  if (!copy || !fileSide->blockMap) {  // a side without a block map could never be read
    free(copy);
    FreeDatacompFile(descriptor);
    return 0;
  }
  strcpy(copy, name);
  fileSide->paths[part] = copy;
  fileSide->compressed[part] = descriptor;
  if (descriptor) {
    CompressedFileCount++;
    TbDecompressionBytes += int32_t(DatacompDescriptorBytes(descriptor));
  }
  return 1;
}

// Drops the parts of a side registered from `first` on.
static void DropParts(TbFileSide* fileSide, int first) {
  for (int part = first; part < MaxTablebaseParts; ++part) {
    free(fileSide->paths[part]);
    fileSide->paths[part] = nullptr;
    if (fileSide->compressed[part]) {
      CompressedFileCount--;
      TbDecompressionBytes -= int32_t(DatacompDescriptorBytes(fileSide->compressed[part]));
      FreeDatacompFile(fileSide->compressed[part]);
      fileSide->compressed[part] = nullptr;
    }
  }
}

// Registers the parts 0, 1, ... of a side under a layout up to the first that cannot be;
// returns how many were. *opened tells whether a file of part 0's names was there.
static int RegisterParts(char* name, size_t directoryLength, int record, int tableSide, PartLayout layout,
                         int* opened) {
  int parts = PartCount(IndexCountOf(record, tableSide), layout.size, layout.split), registered = 0, any = 0;
  *opened = 0;
  while (registered < parts &&
         RegisterPart(name, directoryLength, record, tableSide, layout, registered, registered ? &any : opened))
    ++registered;
  return registered;
}

// Registers a side found in a directory. The flags give the layout our generator writes;
// files of other generators may use the other entry size or the other naming, so each of
// the four layouts is tried, the flags' first, and the first under which every part is
// found wins (else the first under which part 0 is). A side already registered from an
// earlier directory keeps its layout. 1 when the side is registered.
static int RegisterSide(char* name, size_t directoryLength, int record, int tableSide) {
  TbFileSide* fileSide = &TbRecords[record].side[tableSide];
  int opened;
  if (fileSide->entrySize) {
    const PartLayout known = {fileSide->entrySize, fileSide->split};
    RegisterParts(name, directoryLength, record, tableSide, known, &opened);
    return 1;
  }
  const int size = EntrySizeOf(record), split = IsSplit(record);
  const PartLayout layouts[4] = {{size, split}, {3 - size, split}, {size, !split}, {3 - size, !split}};
  int partial = -1;
  for (int i = 0; i < 4; ++i) {
    const int parts = PartCount(IndexCountOf(record, tableSide), layouts[i].size, layouts[i].split);
    const int registered = RegisterParts(name, directoryLength, record, tableSide, layouts[i], &opened);
    if (!opened) {
      if (i % 2 == 0) ++i;  // no file of these names: the other entry size would find none either
      continue;
    }
    if (registered == parts) {
      fileSide->entrySize = uint8_t(layouts[i].size);
      fileSide->split = uint8_t(layouts[i].split);
      return 1;
    }
    if (registered > 0 && partial < 0) partial = i;
    DropParts(fileSide, 0);
  }
  if (partial < 0) return 0;
  RegisterParts(name, directoryLength, record, tableSide, layouts[partial], &opened);
  fileSide->entrySize = uint8_t(layouts[partial].size);
  fileSide->split = uint8_t(layouts[partial].split);
  return 1;
}

static int PiecesOfRecord(int record) {
  if (record >= FirstSixPieceRecord) return 6;
  if (record >= FirstFivePieceRecord) return 5;
  if (record >= FirstFourPieceRecord) return 4;
  return record >= 1 ? 3 : 0;
}

// Registers the files of one directory given by `length` characters at `directory`; returns
// the highest record registered, 0 for none.
static int RegisterDirectory(const char* directory, size_t length) {
  char* name = static_cast<char*>(malloc(length + 1 + FileNameRoom));
  if (!name) return 0;
  memcpy(name, directory, length);
  // A trailing separator is kept (a backslash counts as one everywhere); otherwise one is added.
  if (name[length - 1] == '\\' || name[length - 1] == '/')
    name[length - 1] = name[length - 1] == '\\' ? PathSeparator : name[length - 1];
  else name[length++] = PathSeparator;
  name[length] = 0;
  int highest = 0;
  for (int record = 1; record < EndgameRecordCount; ++record) {
    if (RegisterSide(name, length, record, 0)) highest = record;
    if (!(EndgameTable[record].flags & EndgameSymmetric) && RegisterSide(name, length, record, 1)) highest = record;
  }
  free(name);
  return highest;
}

int RegisterTablebasePaths(const char* list) {
  ReleaseRegistrations();
  DriveMask = LogicalDriveMask();
  memset(DriveChecked, 0, sizeof DriveChecked);
  memset(DriveNotReady, 0, sizeof DriveNotReady);
  if (!list) return 0;
  int highest = 0;
  for (const char* entry = list; *entry;) {
    size_t length = strcspn(entry, ",;");
    const char* begin = entry;
    const char* end = entry + length;
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
    // An empty entry would name the root directory: it is skipped.
    if (end > begin) {
      int record = RegisterDirectory(begin, size_t(end - begin));
      if (record > highest) highest = record;
    }
    entry += length;
    if (*entry) ++entry;
  }
  // Compressed files are decoded through the shared work buffers. Without them (the
  // allocation of 33 KB failed) nothing is registered rather than tables that answer nothing.
  if (CompressedFileCount > 0) {
    if (AllocateDatacompWork()) {
      TbDecompressionBytes += DatacompWorkBuffers * DatacompWorkBytes;
    } else {
      ReleaseRegistrations();
      highest = 0;
    }
  }
  TbMaxPieces = PiecesOfRecord(highest);
  return TbMaxPieces;
}

// Probes inside, and whether a writer wants in. A reader counts itself first and then looks
// for a writer; the writer raises its flag first and then waits for the count to drain: with
// both in one total order (sequentially consistent), one of the two always sees the other.
static std::atomic<int32_t> TbReaders{0};
static std::atomic<int32_t> TbWriterWaiting{0};

void EnterTbReading() {
  for (;;) {
    TbReaders.fetch_add(1);
    if (TbWriterWaiting.load() == 0) return;
    TbReaders.fetch_sub(1);
    while (TbWriterWaiting.load() != 0) YieldThread();
  }
}

void LeaveTbReading() { TbReaders.fetch_sub(1); }

void EnterTbWriting() {
  TbWriterWaiting.store(1);
  while (TbReaders.load() != 0) YieldThread();
}

void LeaveTbWriting() { TbWriterWaiting.store(0); }
