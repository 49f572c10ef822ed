// The tablebase files in use: the engine's own tables (started from the settings file, or from
// the NalimovPath and NalimovCache options) and the Syzygy tables of SyzygyPath.
#pragma once
#include <cstdint>

// NalimovCache: the cache of the engine's own tables, in megabytes.
constexpr int NalimovCacheDefaultMb = 32;
constexpr int NalimovCacheMinMb = 1;
constexpr int NalimovCacheMaxMb = 1024;
// The longest NalimovPath list the tablebase registration takes whole.
constexpr int NalimovPathMaxLength = 511;

// StartTablebases runs TBInit and sets the search's piece limit from TBMaxPiece; NalimovPath
// then names the settings file's directories and NalimovCache its default. StopTablebases runs
// TBExit when they were started.
void StartTablebases();
void StopTablebases();
// Replaces the registered tablebases by those of a path list (directories separated by ';'
// or ',') with a cache of cacheKb kilobytes: the engine's reference is given back first, so
// the files are really looked for again. Returns the largest number of men available.
int RestartTablebases(const char* paths, int32_t cacheKb);

// The option handlers; each returns as ApplyOption does and names the outcome in an info
// string. NalimovPath and NalimovCache register the tables again with the new value; "<empty>"
// (or nothing) is no path. NalimovCache takes whole megabytes, digits alone.
int SetNalimovPathOption(const char* value);
int SetNalimovCacheOption(const char* value);
int SetSyzygyPathOption(const char* value);
