/*
 * Turns one open compressed tablebase file into a descriptor and decodes its blocks on demand.
 * ReadDatacompHeader reads the fixed 80 bytes and checks the banner, sizes and constants. It then
 * reads the whole header, verifies its trailing CRC and passes it to ReadPackedHeader, which
 * rebuilds the block offsets into the anchor and difference form and builds the block code's
 * table. ReadDatacompBlock finds a block by two consecutive offsets, reads it into a work buffer,
 * and either copies it as stored or hands it to DecodeDatacompBlock. Work buffers come from a pool
 * of four shared under one lock, or from NewDatacompWork for a caller of its own.
 */
#include "tablebase/datacomp_read.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "tablebase/datacomp_code.h"
#include "tablebase/tb_lock.h"

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Block sizes are 2^exponent, so at most 65536 bytes; ReadDatacompBlock further refuses any block
// size above 8192.
constexpr uint32_t MaxBlockExponent = 16;
// The 80 fixed bytes plus the 4-byte check word at the header's end; a header of exactly this size
// leaves room for no block.
constexpr uint32_t MinHeaderBytes = 84;
// Far above any real header (2^18 blocks of a 2 GB part need under 3 MB), and readable in one go.
constexpr uint32_t MaxHeaderBytes = uint32_t(1) << 28;

// Block offsets from the compressed sizes into anchors and differences. Fails when an offset
// passes the file's end or a difference does not fit 16 bits.
int StoreOffsets(DatacompFile* d, const uint32_t* offsets) {
  uint32_t n = d->blockCount;
  // Anchor g is the offset of block 16g, clamped to the end offset n for the last groups, so
  // anchors[group + 1] exists for every block up to n. With n = 20 the anchors are offsets 0, 16
  // and 20, which is n / 16 + 2 = 3 of them.
  for (uint32_t group = 0; group <= n / 16 + 1; group++) d->anchors[group] = offsets[group * 16 < n ? group * 16 : n];
  for (uint32_t b = 0; b <= n; b++) {
    uint32_t group = b >> 4;
    // The choice DatacompOffset makes, inverted: block 9 stores anchors[1] - offsets[9] and reads
    // back as anchors[1] - differences[9].
    uint32_t difference = (b & 8) ? d->anchors[group + 1] - offsets[b] : offsets[b] - d->anchors[group];
    if (difference > UINT16_MAX) return DatacompOffsetRange;
    d->differences[b] = uint16_t(difference);
  }
  return 0;
}

// After the per-block words: the compressed sizes, the last block's size and the distances,
// `width` bits each (a size of 0 is the full block size); then the block code's lengths.
int ReadPackedHeader(DatacompFile* d, const uint8_t* header, uint32_t headerBytes, uint32_t width, uint64_t fileBytes) {
  uint32_t n = d->blockCount;
  // Each block owns eight header bytes after the fixed part, so the packed fields begin at 80 +
  // 8n; the last four bytes are the CRC and are never read as fields.
  size_t packedStart = DatacompFixedHeaderBytes + size_t(n) * 8, checkStart = headerBytes - 4;
  if (packedStart > checkStart) return DatacompBadBlockCount;
  BitReader r;
  StartBitReader(&r, header + packedStart, checkStart - packedStart);
  uint32_t* offsets = static_cast<uint32_t*>(malloc((size_t(n) + 1) * sizeof(uint32_t)));
  if (!offsets) return DatacompOutOfMemory;
  // Blocks follow the header directly, so block 0 starts at headerBytes.
  uint64_t offset = headerBytes;
  int status = 0;
  for (uint32_t b = 0; b < n && !status; b++) {
    offsets[b] = uint32_t(offset);
    uint32_t size = TakeBits(&r, int(width));
    // The width equals the block exponent, which cannot hold 2^exponent itself, so 0 stands for a
    // full block. With exponent 10, sizes 100 and 0 after a 200-byte header give offsets 200, 300
    // and 1324.
    if (size == 0) size = d->blockBytes;
    offset += size;
    if (offset > fileBytes) status = DatacompBadBlockSizes;
    else if (offset > UINT32_MAX) status = DatacompOffsetRange;
  }
  // The end offset lets the last block's length be taken as a difference like any other.
  offsets[n] = uint32_t(offset);
  if (!status) status = StoreOffsets(d, offsets);
  free(offsets);
  if (status) return status;
  uint32_t last = TakeBits(&r, int(width));
  d->lastBlockBytes = last ? last : d->blockBytes;
  for (uint32_t& distance : d->distances) distance = TakeBits(&r, int(width));
  if (Overran(&r)) return DatacompHeaderOverrun;
  // The code lengths start at the first whole byte after the packed fields.
  size_t codeStart = packedStart + size_t(BytesTaken(&r));
  BitReader code;
  StartBitReader(&code, header + codeStart, checkStart - codeStart);
  uint8_t lengths[DatacompSymbols];
  status = ReadCodeLengths(&code, lengths, DatacompSymbols);
  if (status) return status;
  if (Overran(&code)) return DatacompHeaderOverrun;
  return BuildPrefixTable(lengths, DatacompSymbols, DatacompRootBits, d->table, DatacompTableEntries);
}

}  // namespace

uint32_t DatacompDescriptorBytes(const DatacompFile* d) {
  uint32_t n = d ? d->blockCount : 0;
  // A null descriptor counts as zero blocks.
  return 20634 + 2 * n + 4 * (n / 16);
}

int ReadDatacompHeader(int64_t file, DatacompFile** out) {
  if (!out) return DatacompBadArguments;
  *out = nullptr;
  if (file == NoFileHandle) return DatacompBadArguments;
  int64_t fileBytes = ReadOnlyFileSize(file);
  uint8_t fixed[DatacompFixedHeaderBytes];
  // The sizes come from the fixed part before the whole header is read, so a short or foreign file
  // fails before any large allocation.
  if (fileBytes < 0 || ReadFileAt(file, 0, fixed, DatacompFixedHeaderBytes) != DatacompFixedHeaderBytes)
    return DatacompShortRead;
  if (memcmp(fixed, DatacompBanner, DatacompBannerBytes) != 0) return DatacompBannerMismatch;
  uint32_t headerBytes = BigEndian32(fixed + DatacompHeaderSizeField), exponent = fixed[DatacompExponentField];
  if (headerBytes < MinHeaderBytes || headerBytes > MaxHeaderBytes || exponent > MaxBlockExponent)
    return DatacompBadSizeField;
  if (fixed[DatacompDistanceCountField] != DatacompDistances) return DatacompBadDistanceCount;
  if (BigEndian32(fixed + DatacompConstantField) != DatacompConstant) return DatacompBadConstant;
  uint32_t n = BigEndian32(fixed + DatacompBlockCountField);
  // Past this check, fileBytes - headerBytes below cannot wrap.
  if (headerBytes > uint64_t(fileBytes)) return DatacompHeaderPastEnd;
  // Every block takes at least one byte of the file and eight of the header.
  if (n == 0 || n > uint64_t(fileBytes) - headerBytes || n > (headerBytes - MinHeaderBytes) / 8)
    return DatacompBadBlockCount;

  // One allocation holds the descriptor followed by its anchors and differences, so
  // FreeDatacompFile releases all three with one free.
  uint8_t* header = static_cast<uint8_t*>(malloc(headerBytes));
  size_t anchorCount = n / 16 + 2, differenceCount = size_t(n) + 1;
  DatacompFile* d = static_cast<DatacompFile*>(
      malloc(sizeof(DatacompFile) + anchorCount * sizeof(uint32_t) + differenceCount * sizeof(uint16_t)));
  int status = 0;
  // The checks run in order: memory, the full read, then the CRC of every header byte but the last
  // four against those four read big-endian.
  if (!header || !d) {
    status = DatacompOutOfMemory;
  } else if (ReadFileAt(file, 0, header, int(headerBytes)) != int(headerBytes)) {
    status = DatacompShortRead;
  } else if (Crc32(header, headerBytes - 4) != BigEndian32(header + headerBytes - 4)) {
    status = DatacompBadChecksum;
  } else {
    // Only the fixed part is zeroed; StoreOffsets writes every anchor and difference.
    memset(d, 0, sizeof(DatacompFile));
    d->anchors = reinterpret_cast<uint32_t*>(d + 1);
    d->differences = reinterpret_cast<uint16_t*>(d->anchors + anchorCount);
    d->blockCount = n;
    // The exponent was checked to be at most 16, so this shift stays in range.
    d->blockBytes = 1u << exponent;
    status = ReadPackedHeader(d, header, headerBytes, exponent, uint64_t(fileBytes));
  }
  // The header buffer is freed on every path; on failure d is freed too (free accepts null) and
  // *out stays null.
  free(header);
  if (status) {
    free(d);
    return status;
  }
  *out = d;
  return 0;
}

void FreeDatacompFile(DatacompFile* descriptor) { free(descriptor); }

uint32_t DatacompBlockCount(const DatacompFile* descriptor) { return descriptor ? descriptor->blockCount : 0; }

uint32_t DatacompLastBlockBytes(const DatacompFile* descriptor) { return descriptor ? descriptor->lastBlockBytes : 0; }

uint32_t DatacompBlockSize(const DatacompFile* descriptor) { return descriptor ? descriptor->blockBytes : 0; }

// A work buffer: whether a reader has it, then room for one compressed block. The flag has
// a cache line of its own, so that taking one buffer does not touch another's bytes.
struct DatacompWork {
  int32_t inUse;  // read and written under the lock
  // alignas(64) puts bytes at offset 64, so the struct is 64 + 8192 = 8256 bytes, the size the
  // static_assert holds to DatacompWorkBytes.
  alignas(64) uint8_t bytes[DatacompBlockBytes];
};
static_assert(sizeof(DatacompWork) == DatacompWorkBytes);

namespace {

constexpr int WorkBufferCount = 4;
DatacompWork* WorkBuffers;  // WorkBufferCount of them, or null
TbLock WorkLock;

}  // namespace

int AllocateDatacompWork() {
  LockTb(&WorkLock);
  // The () value-initializes every inUse to 0; a second call keeps the existing pool.
  if (!WorkBuffers) { WorkBuffers = new (std::nothrow) DatacompWork[WorkBufferCount](); }
  int ok = WorkBuffers != nullptr;
  UnlockTb(&WorkLock);
  return ok;
}

void FreeDatacompWork() {
  LockTb(&WorkLock);
  delete[] WorkBuffers;
  WorkBuffers = nullptr;
  UnlockTb(&WorkLock);
}

DatacompWork* TakeDatacompWork() {
  DatacompWork* taken = nullptr;
  LockTb(&WorkLock);
  // Hands out the lowest-numbered free buffer; with no pool the loop does not run and null is
  // returned.
  for (int i = 0; WorkBuffers && i < WorkBufferCount && !taken; i++)
    if (!WorkBuffers[i].inUse) {
      taken = &WorkBuffers[i];
      taken->inUse = 1;
    }
  UnlockTb(&WorkLock);
  return taken;
}

void ReturnDatacompWork(DatacompWork* work) {
  if (!work) return;
  LockTb(&WorkLock);
  work->inUse = 0;
  UnlockTb(&WorkLock);
}

DatacompWork* NewDatacompWork() {
  DatacompWork* work = new (std::nothrow) DatacompWork();
  // Marked in use like a buffer taken from the pool.
  if (work) work->inUse = 1;
  return work;
}

void DeleteDatacompWork(DatacompWork* work) { delete work; }

int ReadDatacompBlock(const DatacompFile* descriptor, int64_t file, uint32_t block, DatacompWork* work, uint8_t* out) {
  if (!descriptor || !work || !out || file == NoFileHandle || block >= descriptor->blockCount ||
      descriptor->blockBytes > uint32_t(DatacompBlockBytes))
    return DatacompBadBlockArguments;
  // The length is the difference of consecutive offsets, so the last block reads up to the end
  // offset stored from the header.
  uint32_t offset = DatacompOffset(descriptor, block), length = DatacompOffset(descriptor, block + 1) - offset;
  // Only the last block may hold fewer than blockBytes.
  uint32_t expected = block + 1 == descriptor->blockCount ? descriptor->lastBlockBytes : descriptor->blockBytes;
  if (length == 0 || length > sizeof work->bytes) return DatacompBadBlockArguments;
  if (ReadFileAt(file, offset, work->bytes, int(length)) != int(length)) return DatacompReadFailed;
  // A compressed length equal to the uncompressed size means the block is stored as is and is
  // copied without decoding.
  if (length == expected) {
    memcpy(out, work->bytes, length);
    return 0;
  }
  return DecodeDatacompBlock(descriptor, work->bytes, length, out, expected);
}

namespace {

struct CrcTable {
  uint32_t entry[256];
  // Built at compile time: entry[i] is byte i run through eight reflected shift-and-XOR steps.
  constexpr CrcTable() : entry() {
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i;
      for (int bit = 0; bit < 8; bit++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
      entry[i] = c;
    }
  }
};

constexpr CrcTable Table;

}  // namespace

uint32_t Crc32(const uint8_t* bytes, size_t size, uint32_t crc) {
  // One table step per byte; the crc argument lets a caller continue one checksum over several
  // calls.
  for (size_t i = 0; i < size; i++) crc = Table.entry[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

int DecodeDatacompBlock(const DatacompFile* d, const uint8_t* in, uint32_t inBytes, uint8_t* out, uint32_t expected) {
  BitReader r;
  StartBitReader(&r, in, inBytes);
  uint32_t at = 0;
  while (at < expected) {
    // DecodeSymbol gives a negative value when the code leads nowhere.
    int s = DecodeSymbol(&r, d->table, DatacompRootBits, DatacompTableEntries);
    if (s < 0) return DatacompBadTableEntry;
    if (s < 256) {
      out[at++] = uint8_t(s);
    } else {
      // Symbols below 256 are literal bytes; above that, the low five bits give the length code
      // and the rest pick one of the file's distances.
      int match = s - 256, code = match & 31;
      uint32_t distance = d->distances[match >> 5];
      // Codes 0 to 14 mean lengths 1 to 15; a code c from 15 up adds c - 14 extra bits. Code 15
      // gives 2 + one bit + 14, that is 16 or 17; code 16 gives 18 to 21.
      uint32_t length = code < 15 ? uint32_t(code) + 1 : (1u << (code - 14)) + TakeLongBits(&r, code - 14) + 14;
      if (distance == 0 || distance > at) return DatacompMatchBeforeStart;
      // A match may run past the block's size: the copy stops there and the block is whole.
      if (length > expected - at) length = expected - at;
      const uint8_t* from = out + at - distance;
      if (distance >= length) {
        memcpy(out + at, from, length);
      } else {  // overlapping: the bytes just written are copied again
        // Copied byte by byte so that a short distance repeats a pattern: distance 1 with length 5
        // copies the previous byte five times, which memcpy over overlapping ranges does not
        // promise.
        for (uint32_t i = 0; i < length; i++) out[at + i] = from[i];
      }
      at += length;
    }
    // Checked after each symbol, so input that runs out before expected bytes are written fails
    // with DatacompTruncatedBlock.
    if (Overran(&r)) return DatacompTruncatedBlock;
  }
  return 0;
}
