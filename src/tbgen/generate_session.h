// A generation session: the tables solved so far, where their files go, and the caller's
// hooks that run the passes and hear of progress and of each finished table.
#pragma once
#include <cstdint>

#include "tbgen/generate_retro.h"

// A pass over [0, count): the caller's runner may split it between threads.
using GenWork = void (*)(void* arg, uint64_t begin, uint64_t end);

struct GenHooks {
  void* state;
  // Runs work over [0, count); null runs it on the calling thread.
  void (*run)(void* state, GenWork work, void* arg, uint64_t count);
  // A pass of a table starts; it covers fractions [from, to) of the table's work.
  void (*pass)(void* state, const char* name, const char* what, double from, double to);
};

struct GenSummary {
  char name[8];
  uint64_t positions[2];  // legal positions in the work numbering, per side to move
  uint64_t wins[2], losses[2], draws[2];
  int longestWin[2];  // moves, per side to move
  int longestLoss[2];
  int twoByte;  // entries do not fit one byte
  int written;  // files were written
  int reused;   // taken from the work directory, not solved again
  double seconds;
};

constexpr int GenMaxTables = 160;

struct GenSession {
  GenTable* tables[GenMaxTables];
  int count;
  GenHooks hooks;
  const char* outDir;        // null: tables stay in memory only
  const char* workDir;       // null: every table stays in memory; see generate_files.h
  uint64_t workMinSideSize;  // smaller tables stay in memory (GenWorkMinSideSize; 0 in tests)
  int compressed;            // files are written compressed (".nbw.emd") instead of plain
  uint16_t byteLimit;        // values past this take two bytes (GenLongestByte; smaller in tests)
  void (*done)(void* state, const GenSummary* summary);
  char error[256];
};
