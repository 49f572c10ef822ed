// The "Hash" memory: its split between the transposition table and the evaluation cache,
// and the allocation, resizing and clearing of every hash table together with what points
// into them (the saved variation, the learned entries, the helper threads' tables).
#pragma once
#include <cstdint>

// Sizing of the "Hash" memory: the transposition table gets ceil(4K/5) KB (at least 4),
// the evaluation cache the rest (at least 1).
struct HashSplit {
  int transKb;
  int evalKb;
};
HashSplit SplitHashKb(int64_t totalKb);
constexpr int64_t MinHashKb = 4096;
constexpr int64_t MaxHashKb = 4194304;
constexpr int TransFallbackKb = 3072;
constexpr int EvalFallbackKb = 1024;

// Engine start: splits totalKb and allocates both parts; 1 on success, 0 when the
// transposition table or the evaluation cache could not be had (nothing is left allocated).
int AllocateHashTables(int totalKb);
void FreeHashTables();
// Zeroes the transposition tables, the evaluation cache and the per-position tables (the
// helper threads' included).
void ClearHashTables();
// The "Hash" option: megabytes <= 1 are ignored, K = MB * 1024 is clamped to
// 4096..4194304 KB; each part is resized only when its size changed. A failed
// transposition-table allocation falls back to 3072 KB, then to smaller tables, and at the
// very least to a small built-in table, so the search always has one.
void ResizeHash(int64_t megabytes);
// The KB the "Hash" option asks for: 0 when the value is ignored (1 MB or less).
int64_t HashOptionKb(int64_t megabytes);
