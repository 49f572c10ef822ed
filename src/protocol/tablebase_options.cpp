/*
 * Keeps the engine's own tablebases and the Syzygy tables in step with start-up and the options.
 * StartTablebases and RestartTablebases both stop the running tables first, and each sets
 * TablebasePieceLimit, which the search reads. The Nalimov handlers check a value, store it in
 * file-level state and then register the tables again from both stored values, so a cache change
 * keeps the path list and a path change keeps the cache. SyzygyPath goes straight to
 * SyzygyUsePaths.
 */
#include "protocol/tablebase_options.h"

#include <cstdlib>
#include <cstring>

#include "kestrane.h"
#include "protocol/report.h"
#include "protocol/words.h"
#include "search/search.h"
#include "search/tablebase_search.h"
#include "tablebase/syzygy.h"
#include "tablebase/tb_settings.h"

// 1 from a start until the next stop, so StopTablebases runs TBExit only for tables that were
// started.
static int32_t TablebasesStarted = 0;
// The values of NalimovPath and NalimovCache.
static char NalimovPaths[NalimovPathMaxLength + 1];
static int32_t NalimovCacheMb = NalimovCacheDefaultMb;

void StartTablebases() {
  StopTablebases();
  TBInit();
  TablebasesStarted = 1;
  TablebasePieceLimit = TBMaxPiece();
  char path[TablebasePathSize] = "";
  // After a start, the stored list is the settings file's and the cache is back at its default, so
  // a later NalimovCache change registers those directories.
  ReadTablebaseSettings(path, sizeof path);
  CopyBounded(NalimovPaths, sizeof NalimovPaths, path);
  NalimovCacheMb = NalimovCacheDefaultMb;
}

int RestartTablebases(const char* paths, int32_t cacheKb) {
  StopTablebases();
  const int pieces = TBInitExtern(paths, cacheKb);
  TablebasesStarted = 1;
  TablebasePieceLimit = pieces;
  return pieces;
}

void StopTablebases() {
  if (!TablebasesStarted) return;
  TBExit();
  TablebasesStarted = 0;
  TablebasePieceLimit = 0;
}

static int RegisterNalimovTables(const char* option) {
  // Megabytes become kilobytes: the default 32 MB is 32768 KB.
  const int pieces = RestartTablebases(NalimovPaths, NalimovCacheMb * 1024);
  if (pieces > 0) SendInfoString("%s: tablebases of up to %d pieces available", option, pieces);
  else SendInfoString("%s: no tablebases available", option);
  // 1 even when no tables were found: the value was taken and the outcome named.
  return 1;
}

int SetNalimovPathOption(const char* value) {
  const char* paths = strcmp(value, "<empty>") == 0 ? "" : value;
  // The buffer holds NalimovPathMaxLength characters plus the terminator; a longer list would be
  // cut, so it is refused and the stored list stays.
  if (strlen(paths) > size_t(NalimovPathMaxLength)) {
    SendInfoString("NalimovPath: a path list of %d characters is longer than %d; nothing changed", int(strlen(paths)),
                   NalimovPathMaxLength);
    return OptionRefusedAndSaid;
  }
  CopyBounded(NalimovPaths, sizeof NalimovPaths, paths);
  return RegisterNalimovTables("NalimovPath");
}

int SetNalimovCacheOption(const char* value) {
  const size_t length = strlen(value);
  // Nine digits at most keep atoi within int; "", "-5" or "12a" give 0, which is below the minimum
  // and so refused.
  bool digits = length > 0 && length <= 9;
  for (const char* c = value; *c; ++c) digits = digits && *c >= '0' && *c <= '9';
  const int mb = digits ? atoi(value) : 0;
  if (mb < NalimovCacheMinMb || mb > NalimovCacheMaxMb) {
    SendInfoString("NalimovCache: '%.40s' is not a size from %d to %d MB; nothing changed", value, NalimovCacheMinMb,
                   NalimovCacheMaxMb);
    return OptionRefusedAndSaid;
  }
  NalimovCacheMb = mb;
  return RegisterNalimovTables("NalimovCache");
}

// Syzygy tables: "<empty>" (or nothing) uses none. Every accepted value frees the tables in
// use and looks for them again; what was left out and why is named.
int SetSyzygyPathOption(const char* value) {
  const char* paths = (value[0] == 0 || strcmp(value, "<empty>") == 0) ? "" : value;
  if (!SyzygySupported()) {
    SendInfoString("SyzygyPath: this build has no Syzygy support (libfathom was missing); no tables are used");
    return 1;
  }
  SyzygyFileReport report;
  const int men = SyzygyUsePaths(paths, &report);
  // Only the first problem's text is shown; the count adds skipped entries and rejected files.
  if (report.problem[0])
    SendInfoString("SyzygyPath: %d entries or files left out, the first: %.200s",
                   report.skippedEntries + report.rejected, report.problem);
  if (men > 0) SendInfoString("Syzygy: tables of up to %d pieces found", men);
  else SendInfoString("Syzygy: no tables found");
  return 1;
}
