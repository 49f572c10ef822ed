// Decoding compressed tablebase blocks: the bit reader, canonical prefix codes (building a
// decoding table from code lengths, decoding one symbol, reading the code lengths of an
// alphabet) and the decoder of one block.
#pragma once
#include <cstddef>
#include <cstdint>

// Bit streams of compressed tablebase files, most significant bit first. The reader keeps a
// 32-bit window refilled two bytes at a time; bytes past the end of its input read as zero
// and the bits taken are counted, so a reader never touches memory outside its input and
// its owner can tell a stream that ran out (Overran) from one that fit.
struct BitReader {
  const uint8_t* bytes;
  size_t size;      // bytes of input
  size_t next;      // the next byte to load
  uint32_t window;  // the bits not yet taken, at the top
  int32_t room;     // bits that may still be taken before the next refill
  uint64_t taken;   // bits taken so far
  uint64_t limit;   // bits the input holds
};

inline uint32_t BitReaderByte(const BitReader* r, size_t at) { return at < r->size ? r->bytes[at] : 0; }

inline void StartBitReader(BitReader* r, const uint8_t* bytes, size_t size) {
  r->bytes = bytes;
  r->size = size;
  r->window = 0;
  for (size_t i = 0; i < 4; i++) r->window = r->window << 8 | BitReaderByte(r, i);
  r->next = 4;
  r->room = 16;
  r->taken = 0;
  r->limit = uint64_t(size) * 8;
}

// The top `count` bits of the window (1..16) without taking them.
inline uint32_t PeekBits(const BitReader* r, int count) { return r->window >> (32 - count); }

// Takes 0..16 bits.
inline uint32_t TakeBits(BitReader* r, int count) {
  if (count == 0) return 0;
  uint32_t value = r->window >> (32 - count);
  r->window <<= count;
  r->room -= count;
  r->taken += uint32_t(count);
  if (r->room <= 0) {
    uint32_t pair = BitReaderByte(r, r->next) << 8 | BitReaderByte(r, r->next + 1);
    r->next += 2;
    r->window |= pair << -r->room;
    r->room += 16;
  }
  return value;
}

// Takes 0..32 bits: more than 16 as a take of 16 and a take of the rest.
inline uint32_t TakeLongBits(BitReader* r, int count) {
  if (count <= 16) return TakeBits(r, count);
  uint32_t high = TakeBits(r, 16);
  return high << (count - 16) | TakeBits(r, count - 16);
}

// True when more bits were taken than the input holds.
inline bool Overran(const BitReader* r) { return r->taken > r->limit; }

// Bytes of input used so far, the last one counted whole.
inline uint64_t BytesTaken(const BitReader* r) { return (r->taken + 7) / 8; }

constexpr int DatacompMaxCodeLength = 31;
constexpr int DatacompSymbols = 1024;  // the block code: 256 bytes and 768 matches
constexpr int DatacompRootBits = 13;   // first-level table of the block code
constexpr int DatacompTableEntries = (1 << DatacompRootBits) + 2 * DatacompSymbols;
constexpr int LengthCodeSymbols = 64;  // codes A and B of the code-length reader
constexpr int LengthCodeRootBits = 8;
constexpr int LengthCodeEntries = (1 << LengthCodeRootBits) + 2 * LengthCodeSymbols;

// Builds the decoding table of the canonical code with the given lengths (0 = unused).
// First-level entries e >= 0 hold symbol << 5 | length; longer codes start from an entry
// -i and go on through the pair table[i], table[i + 1] chosen by each further bit, ending
// at the symbol itself. All lengths 0 gives a table of zeros; a single symbol must have
// length 1 and then costs no bits. Returns 0, DatacompBadCodeLengths for a length above 31,
// DatacompIncompleteCode for lengths that leave codes unused, DatacompOverfullCode for
// lengths that need more codes than there are, or DatacompTableTooSmall when `entries`
// cannot hold the tree of the long codes.
int BuildPrefixTable(const uint8_t* lengths, int symbols, int rootBits, int16_t* table, int entries);

// Decodes one symbol; -1 for a table entry that leads nowhere.
inline int DecodeSymbol(BitReader* r, const int16_t* table, int rootBits, int entries) {
  int e = table[PeekBits(r, rootBits)];
  if (e >= 0) {
    TakeBits(r, e & 31);
    return e >> 5;
  }
  TakeBits(r, rootBits);
  for (int depth = 0; depth < DatacompMaxCodeLength; depth++) {
    int at = int(TakeBits(r, 1)) - e;
    if (at >= entries) return -1;
    e = table[at];
    if (e >= 0) return e;
  }
  return -1;
}

// Reads the lengths of `symbols` code symbols (at most 1024): 0, DatacompBadCodeLengths, an
// error of BuildPrefixTable for codes A and B, or DatacompHeaderOverrun when the stream ran out.
int ReadCodeLengths(BitReader* r, uint8_t* lengths, int symbols);

// The error codes of compressed tablebase files, one per failure point.
// Reading the header.
constexpr int DatacompBadArguments = 169735;
constexpr int DatacompShortRead = 171778;
constexpr int DatacompBannerMismatch = 172546;
constexpr int DatacompBadSizeField = 174854;  // block-size exponent above 16 or header below 84 bytes
constexpr int DatacompBadDistanceCount = 175622;
constexpr int DatacompBadConstant = 176390;
constexpr int DatacompOutOfMemory = 177157;
constexpr int DatacompBadChecksum = 177925;
constexpr int DatacompBadBlockCount = 178693;   // no blocks, or more than the file can hold
constexpr int DatacompHeaderPastEnd = 179461;   // header size beyond the file
constexpr int DatacompBadBlockSizes = 180229;   // sizes or offsets that cannot be
constexpr int DatacompBadCodeLengths = 180997;  // a length above 31 or a run past the alphabet
constexpr int DatacompIncompleteCode = 181765;  // code lengths that leave codes unused (under-full)
constexpr int DatacompOverfullCode = 188677;    // more codes than the lengths leave room for
constexpr int DatacompOffsetRange = 182533;     // a block offset the index cannot hold
constexpr int DatacompHeaderOverrun = 183301;   // the packed values run past the header
constexpr int DatacompTableTooSmall = 189445;   // the decoding table has no room for the code's tree

// Reading and decoding a block.
constexpr int DatacompBadBlockArguments = 184069;
constexpr int DatacompReadFailed = 184837;
constexpr int DatacompTruncatedBlock = 185605;  // the input ran out before the block was whole
constexpr int DatacompMatchBeforeStart = 186373;
constexpr int DatacompBadTableEntry = 187909;
