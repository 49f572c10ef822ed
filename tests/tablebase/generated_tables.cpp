/*
 * Generates endgame tables once per test run, in one shared object, and hands them out by name.
 * GeneratedTable generates on demand through the in-memory session. That session's done hook
 * stores each table's summary for GeneratedSummary. GeneratedValue finds the material of a
 * position, generates its table if needed and probes the session. GeneratedTablesDir makes a
 * temporary directory on its first call and writes each named table there once through a second
 * session. The directory is removed when the shared object is destroyed at program exit.
 */
#include "tablebase/generated_tables.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "board/notation.h"
#include "tbgen/generate_files.h"
#include "support/temp_dir.h"

namespace {

// Passes run on two threads, each taking every other block of the range.
void RunOnTwoThreads(void*, GenWork work, void* arg, uint64_t count) {
  // Blocks of 16384 indexes, taken alternately by the two threads. For count 40000, the calling
  // thread does [0,16384) and [32768,40000), and the other thread does [16384,32768).
  constexpr uint64_t Block = 1 << 14;
  auto half = [&](uint64_t parity) {
    for (uint64_t begin = parity * Block; begin < count; begin += 2 * Block)
      work(arg, begin, begin + Block < count ? begin + Block : count);
  };
  // The join makes every block finish before the pass returns.
  std::thread other(half, 1);
  half(0);
  other.join();
}

const GenHooks TwoThreads = {nullptr, RunOnTwoThreads, nullptr};

struct Generated {
  GenSession memory;  // every table generated for the in-memory tests
  GenSummary summaries[GenMaxTables];
  int summaryCount = 0;
  GenSession files;  // writes tables of `memory` to `dir`
  // Names of tables already written as files, at most seven characters each plus the terminator.
  char written[GenMaxTables][8] = {};
  int writtenCount = 0;
  char dir[256] = "";
  char error[256] = "";

  Generated() {
    GenSessionInit(&memory, &TwoThreads, nullptr);
    // The lambda captures nothing, so it converts to a plain function pointer; it reaches the
    // shared object through Shared().
    memory.done = [](void*, const GenSummary* s) { Shared().Keep(s); };
  }
  ~Generated() {
    GenSessionFree(&memory);
    if (dir[0]) {
      // The path is wrapped in single quotes for the shell.
      std::string command = std::string("rm -rf '") + dir + "'";
      if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir);
    }
  }
  void Keep(const GenSummary* s) {
    // Summaries past GenMaxTables are dropped, so GeneratedSummary returns null for those tables.
    if (summaryCount < GenMaxTables) summaries[summaryCount++] = *s;
  }
  static Generated& Shared();
};

Generated& Generated::Shared() {
  // A function-local static, built on first use and destroyed at program exit.
  static Generated shared;
  return shared;
}

}  // namespace

const GenTable* GeneratedTable(const char* name) {
  Generated& g = Generated::Shared();
  const GenTable* table = GenerateEndgame(&g.memory, name);
  // Copies at most 200 characters of the session's message.
  if (!table) snprintf(g.error, sizeof g.error, "%.200s", g.memory.error);
  return table;
}

const GenSummary* GeneratedSummary(const char* name) {
  Generated& g = Generated::Shared();
  for (int i = 0; i < g.summaryCount; i++)
    if (strcmp(g.summaries[i].name, name) == 0) return &g.summaries[i];
  return nullptr;
}

const char* GeneratedTablesError() { return Generated::Shared().error; }

bool GenPositionOfFen(const char* fen, GenPos* out) {
  int8_t board[65];
  RootState state{};
  if (!ParseFen(fen, board, &state)) return false;
  GenPos pos{};
  // The generator's piece kinds by the low three bits of a board code (1 king, 2 pawn, 3 knight, 5..7 B R Q).
  static const int KindOfCode[8] = {0, GenKing, TbPawn, TbKnight, 0, TbBishop, TbRook, TbQueen};
  int n = 2;
  pos.epMan = -1;
  pos.side = int8_t(state.side);
  for (int s = 1; s <= 64; s++) {
    int code = board[s];
    if (code == 0) continue;
    int kind = KindOfCode[code & 7], color = code >> 3;
    // Each king takes man 0 or 1 by its color. The other men are numbered from 2 in board order,
    // and a sixth man makes the call fail.
    int man = kind == GenKing ? color : n++;
    if (man >= GenMaxMen) return false;
    pos.sq[man] = int8_t(s - 1), pos.kind[man] = int8_t(kind), pos.color[man] = int8_t(color);
  }
  pos.men = int8_t(n);
  // The low six bits hold the en-passant target plus one, with 0 meaning none. The pawn stands one
  // rank past the target from the mover's side. With white to move and target square 40 (stored as
  // 41), the pawn is on 32. Only a pawn on that square is marked.
  int target = int(state.flags & 0x3F);
  if (target) {
    int pawnSquare = state.side == 0 ? target - 1 - 8 : target - 1 + 8;
    for (int i = 2; i < n; i++)
      if (pos.sq[i] == pawnSquare && pos.kind[i] == TbPawn) pos.epMan = int8_t(i);
  }
  *out = pos;
  return true;
}

uint16_t GeneratedValueOfFen(const char* fen) {
  GenPos pos;
  return GenPositionOfFen(fen, &pos) ? GeneratedValue(&pos) : GenBroken;
}

uint16_t GeneratedValue(const GenPos* pos) {
  GenMaterial mat;
  int swapped;
  MaterialOfPosition(pos, &mat, &swapped);
  // Two bare kings need no table. Any other material generates its table first, and GenBroken is
  // returned if that fails.
  if (mat.men > 2 && !GeneratedTable(mat.name)) return GenBroken;
  return GenProbe(&Generated::Shared().memory, pos);
}

const char* GeneratedTablesDir(const char* const* names, int count) {
  Generated& g = Generated::Shared();
  if (!g.dir[0]) {
    const std::string made = MakeTempDirectory("kestrane-tables");
    if (made.empty()) return nullptr;
    snprintf(g.dir, sizeof g.dir, "%s", made.c_str());
    GenSessionInit(&g.files, &TwoThreads, g.dir);
  }
  for (int i = 0; i < count; i++) {
    bool done = false;
    // Skips names already written, so each table is written at most once per run.
    for (int k = 0; k < g.writtenCount; k++) done = done || strcmp(g.written[k], names[i]) == 0;
    if (done) continue;
    const GenTable* table = GeneratedTable(names[i]);
    if (!table) return nullptr;
    const GenSummary* summary = GeneratedSummary(names[i]);
    // The summary's two-byte flag decides the entry width. Without a summary, one-byte entries are
    // written.
    if (!GenWriteTableFiles(&g.files, table, summary && summary->twoByte)) {
      snprintf(g.error, sizeof g.error, "%.200s", g.files.error);
      return nullptr;
    }
    if (g.writtenCount < GenMaxTables) snprintf(g.written[g.writtenCount++], 8, "%.7s", names[i]);
  }
  return g.dir;
}
