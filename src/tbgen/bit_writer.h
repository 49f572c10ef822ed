// The bit writer of the compressor, most significant bit first (as the reader takes them).
#pragma once
#include <cstddef>
#include <cstdint>

// The writer: bits appended to a growing byte array.
struct BitWriter {
  uint8_t* bytes;
  size_t size;      // whole bytes written
  size_t capacity;
  uint32_t pending;  // bits not yet written, at the bottom
  int pendingCount;
  bool failed;       // out of memory
};

void StartBitWriter(BitWriter* w);
void FreeBitWriter(BitWriter* w);
void PutBits(BitWriter* w, uint32_t value, int count);  // 0..32 bits, the value's low ones
void PadToByte(BitWriter* w);                             // zero bits up to a whole byte
