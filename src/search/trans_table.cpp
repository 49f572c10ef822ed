/*
 * Keeps the search's results in the shared transposition table and manages its memory. Each side
 * has a table A, holding the preferred result per slot, and a table B, taking results that A's
 * replacement rules turn away or displace. Entries carry a generation: the current search's, 1 for
 * permanent ones. Stores into slots that are fresh for this search feed the hashfull count. The
 * arrays come from AllocateTransTable, or the built-in table after FreeTransTable or a failed
 * allocation.
 */
#include "search/trans_table.h"
#include <cstdlib>
#include <cstring>
#include "platform/platform.h"

// A small table that is always there, so that the search never runs without one, even
// when every allocation failed.
constexpr uint32_t BuiltinEntries = 64;  // four arrays of 64 entries: 4 KB
static TransEntry BuiltinTable[4][BuiltinEntries];

TransEntry* TransTableA[2] = {BuiltinTable[0], BuiltinTable[1]};
TransEntry* TransTableB[2] = {BuiltinTable[2], BuiltinTable[3]};
uint32_t TransSize = BuiltinEntries;
uint32_t TransGeneration = 2;
uint32_t GenerationSignature[32];
uint32_t CurrentEvalSignature;
static struct alignas(64) {
  std::atomic<uint32_t> main{0};
  std::atomic<uint32_t> helpers{0};
} FreshStoreCounts;
std::atomic<uint32_t>& HashfullCount = FreshStoreCounts.main;
std::atomic<uint32_t>& HelperHashfullCount = FreshStoreCounts.helpers;

static bool TablesOwned;  // the four arrays came from the heap
static int TransKb = 4;

// The generation field has five bits (data bits 24-28), so 31 is the largest generation a search
// can have before it wraps.
void AdvanceTransGeneration() { TransGeneration = TransGeneration >= 31 ? 2 : TransGeneration + 1; }

// Only generations 0, 1 and the current one are remapped; older generations keep the signature of
// the search that wrote them. Run this after AdvanceTransGeneration so that the new generation is
// mapped.
void MapGenerationSignatures(uint32_t signature) {
  CurrentEvalSignature = signature;
  GenerationSignature[0] = signature;
  GenerationSignature[1] = signature;
  GenerationSignature[TransGeneration] = signature;
}

int HashfullPermill() {
  const uint64_t stores =
      uint64_t(HashfullCount.load(std::memory_order_relaxed)) + HelperHashfullCount.load(std::memory_order_relaxed);
  // Table A has 2 * TransSize slots over both sides, hence 500 rather than 1000: with TransSize
  // 64, 64 fresh stores give 500.
  const uint64_t permill = stores * 500 / TransSize;
  return permill > 1000 ? 1000 : int(permill);
}

// Keeps depth inside the 8-bit depth field, so reading it back as int8_t gives the same value: 200
// becomes 127, -300 becomes -128.
static uint32_t ClampDepth(int depth) {
  if (depth > 127) depth = 127;
  if (depth < -128) depth = -128;
  return uint32_t(depth);
}

void StoreTransEntry(int side, uint32_t key1, uint32_t key2, Move move, uint32_t move2, int score, int depth,
                     uint32_t flagByte, uint32_t* helperCount) {
  KESTRANE_ASSERT(side == 0 || side == 1);
  KESTRANE_ASSERT(score >= -MateScore && score <= MateScore);
  KESTRANE_ASSERT((move & ~MoveWordMask) == 0 && (move2 & ~(TransMove2Mask | TransSingularBit)) == 0);
  KESTRANE_ASSERT((flagByte & ~(FlagThreat | FlagUpper | FlagLower)) == 0 &&
                  (flagByte & (FlagUpper | FlagLower)) != (FlagUpper | FlagLower));
  KESTRANE_ASSERT(depth > -2 * MaxPly && depth < 2 * MaxPly);
  TransEntry* a = TransSlotA(side, key1);
  TransEntry* b = TransSlotB(side, key1);
  const TransEntry old = LoadTransSlot(a);
  const uint32_t oldGeneration = EntryGeneration(old);
  const int d = int(int8_t(ClampDepth(depth)));
  // A deeper entry of this search keeps slot A; the shallower result goes to B. For example, an
  // old depth 10 against a new depth 6 leaves A untouched.
  if (EntryDepth(old) > d && oldGeneration == TransGeneration) {
    WriteTransEntry(b, key2, move, move2, PackTransData(score, d, flagByte | TransGeneration));
    return;
  }
  if (oldGeneration == 1) {
    // A permanent entry: only a result at least as deep for the same position replaces it.
    if (EntryKey(old) != key2)
      WriteTransEntry(b, key2, move, move2, PackTransData(score, d, flagByte | TransGeneration));
    else if (d >= EntryDepth(old)) WriteTransEntry(a, key2, move, move2, PackTransData(score, d, flagByte | 1));
    return;
  }
  // Another position's entry pushed out of A survives in B; an entry for the same position is
  // simply overwritten.
  if (EntryKey(old) != key2) StoreTransSlot(b, old);
  // A slot last written by an older search, or holding only a depth <= 0 result, counts as newly
  // filled, even when it holds the same position.
  if (oldGeneration != TransGeneration || EntryDepth(old) <= 0) {
    if (helperCount) ++*helperCount;
    else HashfullCount.store(HashfullCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
  WriteTransEntry(a, key2, move, move2, PackTransData(score, d, flagByte | TransGeneration));
}

void StoreQuiesceEntry(int side, uint32_t key1, uint32_t key2, Move move, int score, int depth, uint32_t flagByte) {
  TransEntry* a = TransSlotA(side, key1);
  const TransEntry old = LoadTransSlot(a);
  const uint32_t generation = EntryGeneration(old);
  // Quiescence results never displace a positive-depth entry of this search or a permanent one.
  if (EntryDepth(old) > 0 && (generation == TransGeneration || generation == 1)) return;
  WriteTransEntry(a, key2, move, 0, PackTransData(score, int(int8_t(ClampDepth(depth))), flagByte | TransGeneration));
}

void StoreRootEntry(int side, uint32_t key1, uint32_t key2, Move move, int score, int depth) {
  TransEntry* a = TransSlotA(side, key1);
  const TransEntry old = LoadTransSlot(a);
  const uint32_t oldGeneration = EntryGeneration(old);
  const int d = int(int8_t(ClampDepth(depth)));
  if (EntryDepth(old) > d && oldGeneration == TransGeneration) return;
  uint32_t generation = TransGeneration;
  // For the same position a permanent entry is rewritten as permanent, keeping generation 1.
  if (oldGeneration == 1) {
    // Another position's permanent entry stays; the root result goes to table B then.
    if (EntryKey(old) != key2) a = TransSlotB(side, key1);
    else generation = 1;
  }
  WriteTransEntry(a, key2, move, 0, PackTransData(ScoreToTrans(score, 0), d, generation));
}

void FreeTransTable() {
  // The built-in arrays are never handed to FreeTableMemory.
  if (TablesOwned) {
    for (int side = 0; side < 2; side++) {
      FreeTableMemory(TransTableA[side]);
      FreeTableMemory(TransTableB[side]);
    }
  }
  TablesOwned = false;
  TransTableA[0] = BuiltinTable[0];
  TransTableA[1] = BuiltinTable[1];
  TransTableB[0] = BuiltinTable[2];
  TransTableB[1] = BuiltinTable[3];
  TransSize = BuiltinEntries;
  TransKb = 4;
  // Zeroed so that entries written before an allocation do not come back when the search falls
  // back to the built-in table.
  std::memset(BuiltinTable, 0, sizeof BuiltinTable);
}

int AllocateTransTable(int kb) {
  FreeTransTable();
  // Four arrays of 16-byte entries use kb KB in all: kb = 4 gives 64 entries each, 4 * 64 * 16 =
  // 4096 bytes.
  const uint64_t entries = uint64_t(kb) * 1024 / 64;
  // On refusal the built-in table set up by FreeTransTable stays in force.
  if (entries == 0 || entries > UINT32_MAX || entries > SIZE_MAX / sizeof(TransEntry)) return 0;
  TransEntry* arrays[4] = {};
  for (int i = 0; i < 4; i++) {
    arrays[i] = static_cast<TransEntry*>(AllocateTableMemory(size_t(entries) * sizeof(TransEntry)));
    if (!arrays[i]) {
      // A partial allocation is released, leaving no owned arrays.
      for (int j = 0; j < i; j++) FreeTableMemory(arrays[j]);
      return 0;
    }
  }
  TransTableA[0] = arrays[0];
  TransTableA[1] = arrays[1];
  TransTableB[0] = arrays[2];
  TransTableB[1] = arrays[3];
  TransSize = uint32_t(entries);
  TablesOwned = true;
  TransKb = kb;
  return 1;
}

void ClearTransTable() {
  for (int side = 0; side < 2; side++) {
    std::memset(TransTableA[side], 0, size_t(TransSize) * sizeof(TransEntry));
    std::memset(TransTableB[side], 0, size_t(TransSize) * sizeof(TransEntry));
  }
}

int TransTableKb() { return TransKb; }

int TransEntryIsOk(const TransEntry& e) {
  const int score = EntryScore(e);
  return (e.move & ~MoveWordMask) == 0 && (e.move2 & ~(TransMove2Mask | TransSingularBit)) == 0 &&
         score >= -MateScore && score <= MateScore;
}
