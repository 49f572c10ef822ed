#include "search/hash_tables.h"

#include "eval/eval_cache.h"
#include "search/learning/position_learning.h"
#include "search/search_reports.h"
#include "search/threads/search_threads.h"
#include "search/trans_table.h"

HashSplit SplitHashKb(int64_t totalKb) {
  if (totalKb < 0) totalKb = 0;
  if (totalKb > MaxHashKb) totalKb = MaxHashKb;
  int64_t trans = (totalKb * 4 + 4) / 5;
  if (trans < 4) trans = 4;
  int64_t rest = totalKb - trans;
  if (rest < 1) rest = 1;
  return HashSplit{int(trans), int(rest)};
}

// Saved variation entries and learned entries point into the table's arrays: they go
// whenever the arrays are given back or replaced.
static void ForgetTableSlots() {
  ClearSavedPv();
  ClearLearnedList();
}

// A resize never leaves the search without a table: the requested size, then 3072 KB, then
// halves of it, and at the very least the built-in table.
static void ResizeTransTable(int kb) {
  ForgetTableSlots();
  if (AllocateTransTable(kb)) return;
  for (int fallback = TransFallbackKb; fallback >= 8; fallback /= 2)
    if (AllocateTransTable(fallback)) return;
}

int AllocateHashTables(int totalKb) {
  ForgetTableSlots();
  const HashSplit split = SplitHashKb(totalKb);
  if (!AllocateTransTable(split.transKb)) return 0;
  if (!AllocateEvalCache(split.evalKb)) {
    FreeTransTable();
    return 0;
  }
  return 1;
}

void FreeHashTables() {
  ForgetTableSlots();
  FreeTransTable();
  FreeEvalCache();
}

void ClearHashTables() {
  ClearTransTable();
  ClearEvalTables();
  ClearHelperTables();
}

int64_t HashOptionKb(int64_t megabytes) {
  if (megabytes <= 1) return 0;
  if (megabytes > MaxHashKb / 1024) return MaxHashKb;
  return megabytes * 1024 < MinHashKb ? MinHashKb : megabytes * 1024;
}

void ResizeHash(int64_t megabytes) {
  const int64_t totalKb = HashOptionKb(megabytes);
  if (totalKb == 0) return;
  const HashSplit split = SplitHashKb(totalKb);
  if (split.transKb != TransTableKb()) ResizeTransTable(split.transKb);
  // Keeps a cache of that size as it is; a new size falls back to a smaller cache by itself.
  AllocateEvalCache(split.evalKb);
}
