/*
 * Reads one raw value: the record, side, index range and registration are checked, the entry's one
 * or two bytes come from the block cache, and one-byte entries are widened to the two-byte scale.
 */
#include "tablebase/table_read.h"

#include "tablebase/block_cache.h"
#include "tablebase/registry.h"

// Example: 5 -> 32645 and -3 -> -32643; 0 stays 0.
static int32_t WidenByte(int8_t b) {
  if (b == 0) return 0;
  if (b == 127) return NoTableValue;
  if (b == -127) return -32640;
  if (b == -128) return 32640;
  return b > 0 ? b + 32640 : b - 32640;
}

static int32_t DecodeEntry(const uint8_t* entry, int entrySize) {
  if (entrySize == 1) return WidenByte(int8_t(entry[0]));
  // Little-endian: bytes 0x34, 0x12 give 0x1234, and 0xFF, 0xFF give -1 through the int16_t cast.
  return int16_t(uint16_t(entry[0] | entry[1] << 8));
}

int ReadTableValue(int record, int tableSide, uint64_t index, int32_t* raw) {
  if (record < 1 || record >= EndgameRecordCount || tableSide < 0 || tableSide > 1) return 0;
  if (index >= IndexCountOf(record, tableSide) || !FileSideIsRegistered(record, tableSide)) return 0;
  const int size = RegisteredEntrySize(record, tableSide);
  uint8_t entry[2];
  // Through the block cache: 8192 one-byte or 4096 two-byte entries a block.
  const int found = size == 1
                        ? ReadCachedBytes(record, tableSide, uint32_t(index >> 13), uint32_t(index & 8191), entry, 1)
                        : ReadCachedBytes(record, tableSide, uint32_t(index >> 12), uint32_t(index & 4095) * 2, entry, 2);
  // On failure *raw is left untouched.
  if (found) *raw = DecodeEntry(entry, size);
  return found;
}
