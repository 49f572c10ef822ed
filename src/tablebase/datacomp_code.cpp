/*
 * Builds decoding tables for canonical prefix codes, and reads from a bit stream the code lengths
 * that define them. ReadCodeLengths reads lengths directly for alphabets of up to 128 symbols. For
 * larger alphabets it first reads the lengths of two 64-symbol codes, A and B, builds their tables
 * with BuildPrefixTable, and then decodes the real lengths through DecodeSymbol. BuildPrefixTable
 * proves that the lengths form a complete code before and while it fills the table.
 */
#include "tablebase/datacomp_code.h"

#include <cstring>

namespace {

constexpr int16_t Unset = INT16_MIN;  // no pair pointer reaches this far

}  // namespace

int BuildPrefixTable(const uint8_t* lengths, int symbols, int rootBits, int16_t* table, int entries) {
  int count[DatacompMaxCodeLength + 1] = {};
  int used = 0, only = 0;
  for (int s = 0; s < symbols; s++) {
    if (lengths[s] > DatacompMaxCodeLength) return DatacompBadCodeLengths;
    // `only` ends as the last used symbol; it is read only when exactly one symbol is used.
    if (lengths[s]) count[lengths[s]]++, used++, only = s;
  }
  int rootSize = 1 << rootBits;
  if (used == 0) {
    memset(table, 0, sizeof(int16_t) * size_t(entries));
    return 0;
  }
  if (used == 1) {
    if (lengths[only] != 1) return DatacompIncompleteCode;
    for (int i = 0; i < entries; i++) table[i] = int16_t(only << 5);
    return 0;
  }
  // Complete: a code of length l takes 2^(31 - l) of the 2^31 leaves of the longest codes,
  // and together they must take every leaf, no fewer and no more.
  uint64_t leaves = 0;
  // Example: lengths {1, 2, 2} take 2^30 + 2^29 + 2^29 = 2^31 leaves, so the code is complete.
  for (int length = 1; length <= DatacompMaxCodeLength; length++)
    leaves += uint64_t(count[length]) << (DatacompMaxCodeLength - length);
  if (leaves > uint64_t(1) << DatacompMaxCodeLength) return DatacompOverfullCode;
  if (leaves < uint64_t(1) << DatacompMaxCodeLength) return DatacompIncompleteCode;

  uint32_t next[DatacompMaxCodeLength + 2] = {};
  uint32_t code = 0;
  for (int length = 1; length <= DatacompMaxCodeLength; length++) {
    // The first code of each length is the previous length's first code plus its count, shifted
    // left. For {1, 2, 2} that gives next[1] = 0 and next[2] = 2, so the codes are 0, 10 and 11.
    code = (code + uint32_t(count[length - 1])) << 1;
    next[length] = code;
  }
  for (int i = 0; i < entries; i++) table[i] = Unset;
  int nextPair = rootSize;  // the next unused pair
  for (int s = 0; s < symbols; s++) {
    int length = lengths[s];
    if (!length) continue;
    uint32_t c = next[length]++;
    if (length <= rootBits) {
      // A short code fills every root entry it prefixes: with rootBits 8, a length-3 code 101
      // fills entries 160 to 191.
      int first = int(c << (rootBits - length)), span = 1 << (rootBits - length);
      for (int i = first; i < first + span; i++) table[i] = int16_t(s << 5 | length);
      continue;
    }
    // The root slot takes the code's top rootBits bits; each further bit, high to low, picks one
    // entry of a pair.
    int slot = int(c >> (length - rootBits));
    for (int bit = length - rootBits - 1; bit >= 0; bit--) {
      if (table[slot] == Unset) {
        if (nextPair + 2 > entries) return DatacompTableTooSmall;
        table[slot] = int16_t(-nextPair);
        table[nextPair] = table[nextPair + 1] = Unset;
        nextPair += 2;
      }
      if (table[slot] >= 0) return DatacompOverfullCode;  // a shorter code is a prefix
      slot = -table[slot] + int((c >> bit) & 1);
    }
    if (table[slot] != Unset) return DatacompOverfullCode;
    table[slot] = int16_t(s);
  }
  // Any allocated entry still unset is a path that reaches no symbol.
  for (int i = 0; i < nextPair; i++)
    if (table[i] == Unset) return DatacompIncompleteCode;
  return 0;
}

namespace {

// Lengths of an alphabet of up to 128 symbols: a width, then each length in that many bits,
// a zero length followed by a 4-bit count of further zeros.
int ReadShortLengths(BitReader* r, uint8_t* lengths, int symbols) {
  // A leading 1 marks an alphabet with no used symbols.
  if (TakeBits(r, 1)) {
    memset(lengths, 0, size_t(symbols));
    return 0;
  }
  int width = int(TakeBits(r, 5));
  for (int i = 0; i < symbols;) {
    uint32_t length = TakeLongBits(r, width);
    if (length > DatacompMaxCodeLength) return DatacompBadCodeLengths;
    lengths[i++] = uint8_t(length);
    if (length == 0) {
      // A zero length followed by a count of 3 gives four zero lengths in all.
      int zeros = int(TakeBits(r, 4));
      if (zeros > symbols - i) return DatacompBadCodeLengths;
      memset(lengths + i, 0, size_t(zeros));
      i += zeros;
    }
    if (Overran(r)) return DatacompHeaderOverrun;
  }
  return Overran(r) ? DatacompHeaderOverrun : 0;
}

}  // namespace

int ReadCodeLengths(BitReader* r, uint8_t* lengths, int symbols) {
  constexpr int ShortAlphabet = 2 * LengthCodeSymbols;
  if (symbols <= ShortAlphabet) return ReadShortLengths(r, lengths, symbols);
  if (TakeBits(r, 1)) {
    memset(lengths, 0, size_t(symbols));
    return 0;
  }
  uint8_t codeLengths[ShortAlphabet];
  // The first 64 lengths belong to code A, the next 64 to code B.
  int status = ReadShortLengths(r, codeLengths, ShortAlphabet);
  if (status) return status;
  int16_t codeA[LengthCodeEntries], codeB[LengthCodeEntries];
  if ((status = BuildPrefixTable(codeLengths, LengthCodeSymbols, LengthCodeRootBits, codeA, LengthCodeEntries)) ||
      (status = BuildPrefixTable(codeLengths + LengthCodeSymbols, LengthCodeSymbols, LengthCodeRootBits, codeB,
                                 LengthCodeEntries)))
    return status;
  for (int i = 0; i < symbols;) {
    int s = DecodeSymbol(r, codeA, LengthCodeRootBits, LengthCodeEntries);
    if (s < 0) return DatacompBadCodeLengths;
    // Symbols 0..31 of A are lengths. A larger symbol s repeats length s - 32, and B gives the
    // count.
    if (s <= DatacompMaxCodeLength) {
      lengths[i++] = uint8_t(s);
    } else {
      int t = DecodeSymbol(r, codeB, LengthCodeRootBits, LengthCodeEntries);
      if (t < 0) return DatacompBadCodeLengths;
      // t = 5 repeats 7 times. t = 34 repeats 4 + a 2-bit value + 33, which is 37..40 times.
      uint64_t repeat = t <= 31 ? uint64_t(t) + 2 : (uint64_t(1) << (t - 32)) + TakeLongBits(r, t - 32) + 33;
      if (repeat > uint64_t(symbols - i)) return DatacompBadCodeLengths;
      memset(lengths + i, s - 32, size_t(repeat));
      i += int(repeat);
    }
    if (Overran(r)) return DatacompHeaderOverrun;
  }
  return 0;
}
