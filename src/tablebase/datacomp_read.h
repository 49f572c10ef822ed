// Reading compressed (DATACOMP, ".emd") tablebase files: the header with its block index
// and block code, and the decoding of one 8 KB block into a cache block.
#pragma once
#include <cstddef>
#include <cstdint>

#include "tablebase/datacomp_code.h"

struct DatacompWork;  // one of the four decompression work buffers
struct DatacompFile;  // the descriptor of one compressed file part (below)

constexpr int DatacompBlockBytes = 8192;
constexpr int DatacompWorkBytes = 8256;  // one work buffer
constexpr int DatacompWorkBuffers = 4;

// Reads and checks the header of an open compressed file. Returns 0 and stores a new
// descriptor in *out, or returns the error code of the failed check (below)
// with *out null.
int ReadDatacompHeader(int64_t file, DatacompFile** out);
void FreeDatacompFile(DatacompFile* descriptor);
uint32_t DatacompBlockCount(const DatacompFile* descriptor);
// Bytes of the last block (the block size when it is full).
uint32_t DatacompLastBlockBytes(const DatacompFile* descriptor);
// Uncompressed bytes of a full block.
uint32_t DatacompBlockSize(const DatacompFile* descriptor);
// The memory a descriptor is counted for: 20634 + 2n + 4(n / 16) bytes for n blocks.
uint32_t DatacompDescriptorBytes(const DatacompFile* descriptor);

// The four work buffers, shared by all readers: taken and returned under their lock.
// Allocated when the first compressed file is registered; freed with the registrations.
int AllocateDatacompWork();  // 1 when they exist
void FreeDatacompWork();
DatacompWork* TakeDatacompWork();  // null when all four are in use or none exist
void ReturnDatacompWork(DatacompWork* work);
// A work buffer of one's own, outside the shared four (for tools that read files by
// themselves); null when out of memory.
DatacompWork* NewDatacompWork();
void DeleteDatacompWork(DatacompWork* work);

// Reads block `block` of the file and decodes it into `out` (room for 8192 bytes).
// Returns 0, or an error code when the block cannot be read or does not decode to its size.
int ReadDatacompBlock(const DatacompFile* descriptor, int64_t file, uint32_t block, DatacompWork* work, uint8_t* out);

// One compressed block: literals and matches over the file's 24 distances.
// Decodes `inBytes` compressed bytes into exactly `expected` bytes at `out`; a match that
// runs past `expected` is cut there. Returns 0, or an error code when the input runs out, a
// match reaches before the block's start, or the code leads nowhere; `out` is never written
// past `expected` bytes.
int DecodeDatacompBlock(const DatacompFile* d, const uint8_t* in, uint32_t inBytes, uint8_t* out, uint32_t expected);

// CRC-32 with the reflected polynomial 0xEDB88320, table-driven, started from 0 and not
// inverted at the end (the check word of compressed tablebase headers).
uint32_t Crc32(const uint8_t* bytes, size_t size, uint32_t crc = 0);

// The descriptor of one compressed tablebase file part: what its header says, the block
// index and the decoding table of its block code.
constexpr int DatacompDistances = 24;  // match distances per file

struct DatacompFile {
  uint32_t blockCount;
  uint32_t blockBytes;  // uncompressed bytes of every block but the last
  uint32_t lastBlockBytes;
  uint32_t distances[DatacompDistances];
  // Block offsets: an anchor for every sixteenth block and a 16-bit difference per block,
  // counted up from the anchor below (bit 3 of the block number clear) or down from the
  // anchor above (bit 3 set). There are blockCount + 1 offsets: the last is the file's end.
  uint32_t* anchors;      // blockCount / 16 + 2
  uint16_t* differences;  // blockCount + 1
  int16_t table[DatacompTableEntries];
};

inline uint32_t DatacompOffset(const DatacompFile* d, uint32_t block) {
  uint32_t group = block >> 4;
  return (block & 8) ? d->anchors[group + 1] - d->differences[block] : d->anchors[group] + d->differences[block];
}

// The first bytes of every compressed file: a text, a carriage return, a line feed, then zeros.
constexpr int DatacompBannerBytes = 64;
inline constexpr char DatacompBanner[DatacompBannerBytes] = "Kestrane compressed endgame table\r\n";
constexpr uint32_t DatacompConstant = 0x004001F5;
constexpr int DatacompFixedHeaderBytes = 80;
// The fixed fields after the banner (32-bit fields big-endian).
constexpr int DatacompHeaderSizeField = 64;     // bytes of the whole header
constexpr int DatacompExponentField = 70;       // log2 of the block size
constexpr int DatacompDistanceCountField = 71;  // DatacompDistances
constexpr int DatacompBlockCountField = 72;
constexpr int DatacompConstantField = 76;  // DatacompConstant
