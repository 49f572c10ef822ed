// The Syzygy table files a path list offers, checked before the probing library sees them:
// every file that passes is linked into one private directory, which is all the library is
// given. A missing directory, a file cut short or overwritten, or a file renamed to another
// endgame is left out, so it never gives a result.
#pragma once
#include <cstdint>

constexpr int SyzygyMaxDirectories = 64;  // entries of a path list looked at
constexpr int SyzygyMaxDirectoryLength = 4096;
constexpr int SyzygyProblemSize = 240;
constexpr int SyzygyLinkDirSize = 512;

struct SyzygyFileReport {
  int directories;                  // directories searched
  int skippedEntries;               // entries that are not directories, too long, or past the limit
  int tables;                       // files linked
  int rejected;                     // table files left out
  int largest;                      // most men of a linked .rtbw file
  char problem[SyzygyProblemSize];  // the first thing left out and why; empty when none
};

// Men of a table name ("KRPvKR" -> 5): a king and queens, rooks, bishops, knights or pawns
// for each side, "v" between them, three to seven men; 0 for anything else.
int SyzygyNameMen(const char* stem);
// 1 when the file's size, kind mark and piece list fit its name and kind (.rtbw or .rtbz);
// otherwise 0 with the reason in problem.
int SyzygyFileIsSound(const char* path, const char* fileName, char* problem, int size);
// Makes a private directory (its path into linkDir) and links into it every sound table
// file of the directories in `paths`, the first directory that holds a file winning. 0 when
// no directory could be made.
int LinkSyzygyFiles(const char* paths, char* linkDir, int size, SyzygyFileReport* report);
// Removes the links and the directory LinkSyzygyFiles made; an empty name does nothing.
void RemoveSyzygyLinks(const char* linkDir);
