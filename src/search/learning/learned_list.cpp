/*
 * Keeps chosen transposition-table entries across searches: each listed slot gets generation 1,
 * the permanent mark, and a copy of its sealed words is kept so it can be written back, re-marked
 * or demoted later. The list remembers which table arrays and size it was made for; when the table
 * differs, the list is dropped instead of written. KeepAnalysisEntries gathers the saved
 * variation's slots and the root's slot; BeginLearnedEntries then either writes them back for
 * infinite analysis or demotes them.
 */
#include "search/learning/learned_list.h"

#include <cstring>

#include "board/position.h"
#include "search/search_reports.h"
#include "search/trans_table.h"

struct LearnedEntry {
  TransEntry* slot;
  TransEntry copy;  // sealed words as they were saved
};

static LearnedEntry LearnedList[LearnedListSize];
static int LearnedCount;
// The table the listed slots belong to; a list made for another table is never written.
static TransEntry* LearnedTableA[2];
static uint32_t LearnedTableSize;

// The generation sits in bits 24 to 28.
constexpr uint32_t GenerationMask = 0x1F000000;

// Gives a sealed entry another generation, keeping its seal.
static void SetGeneration(TransEntry* entry, uint32_t generation) {
  uint32_t data = (entry->data & ~GenerationMask) | generation << 24;
  // lock ^ data stays what it was: (lock ^ old ^ new) ^ new equals lock ^ old, so the seal still
  // matches.
  entry->lock ^= entry->data ^ data;
  entry->data = data;
}

static int ListMatchesTable() {
  return LearnedTableA[0] == TransTableA[0] && LearnedTableA[1] == TransTableA[1] &&
         LearnedTableSize == TransSize;
}

static int SlotInTableA(const TransEntry* slot) {
  for (int side = 0; side < 2; side++)
    if (TransTableA[side] && slot >= TransTableA[side] && slot < TransTableA[side] + TransSize) return 1;
  return 0;
}

void ClearLearnedList() {
  // Listed entries that still carry the permanent mark become entries of an earlier
  // search: they no longer hold their slots for good, and they stop being trusted once the
  // evaluation settings change.
  uint32_t earlier = TransGeneration <= 2 ? 31 : TransGeneration - 1;
  if (ListMatchesTable()) {
    for (int i = 0; i < LearnedCount; i++) {
      TransEntry* slot = LearnedList[i].slot;
      // A slot that now holds another position is left as it is.
      if (EntryGeneration(LoadTransSlot(slot)) == 1 && EntryKey(LoadTransSlot(slot)) == EntryKey(LearnedList[i].copy))
        SetGeneration(slot, earlier);
    }
  }
  LearnedCount = 0;
}

void AddLearned(TransEntry* slot, const uint32_t words[4]) {
  if (!SlotInTableA(slot)) return;
  // A list made for another table is dropped and bound to the current one.
  if (!ListMatchesTable()) {
    LearnedCount = 0;
    LearnedTableA[0] = TransTableA[0];
    LearnedTableA[1] = TransTableA[1];
    LearnedTableSize = TransSize;
  }
  int at = 0;
  while (at < LearnedCount && LearnedList[at].slot != slot) at++;
  if (at == LearnedCount) {
    // Full list: every listed slot still marked 1 drops to generation 0 and the oldest
    // LearnedListDrop entries leave; the new one goes at the end.
    if (LearnedCount == LearnedListSize) {
      for (int i = 0; i < LearnedCount; i++)
        if (EntryGeneration(*LearnedList[i].slot) == 1) SetGeneration(LearnedList[i].slot, 0);
      memmove(LearnedList, LearnedList + LearnedListDrop,
              sizeof(LearnedEntry) * (LearnedListSize - LearnedListDrop));
      LearnedCount -= LearnedListDrop;
      at = LearnedCount;
    }
    LearnedCount++;
    LearnedList[at].slot = slot;
  }
  // A slot already listed keeps its place; only its copy is renewed.
  TransEntry copy = {words[0], words[1], words[2], words[3]};
  SetGeneration(&copy, 1);
  LearnedList[at].copy = copy;
  SetGeneration(slot, 1);
}

void ReinsertLearned() {
  if (!ListMatchesTable()) {
    LearnedCount = 0;
    return;
  }
  // Copies are written back whole, over whatever took the slots meanwhile.
  for (int i = 0; i < LearnedCount; i++) *LearnedList[i].slot = LearnedList[i].copy;
}

void RefreshLearned() {
  if (!ListMatchesTable()) {
    LearnedCount = 0;
    return;
  }
  for (int i = 0; i < LearnedCount; i++) {
    TransEntry* slot = LearnedList[i].slot;
    // Slots taken by another position are skipped and keep their old copy.
    if (EntryKey(LoadTransSlot(slot)) != EntryKey(LearnedList[i].copy)) continue;
    SetGeneration(slot, 1);
    LearnedList[i].copy = LoadTransSlot(slot);
  }
}

void BeginLearnedEntries(int infiniteAnalysis) {
  if (infiniteAnalysis) ReinsertLearned();
  else ClearLearnedList();
}

void KeepAnalysisEntries(const PlyState* root) {
  for (int i = 0; i < SavedPvSize; i++) {
    const SavedPvEntry* saved = &SavedPvEntries[i];
    if (!saved->slot) continue;
    uint32_t words[4] = {saved->copy.lock, saved->copy.move, saved->copy.move2, saved->copy.data};
    AddLearned(saved->slot, words);
  }
  // The root's own entry is kept too, then every listed slot still holding its position is marked
  // and copied again.
  TransEntry* slot = TransSlotA(root->side, root->key1);
  const TransEntry entry = LoadTransSlot(slot);
  uint32_t words[4] = {entry.lock, entry.move, entry.move2, entry.data};
  AddLearned(slot, words);
  RefreshLearned();
}
