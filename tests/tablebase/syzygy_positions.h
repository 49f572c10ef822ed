// Random legal positions of Syzygy endgames, and the shared table directory, for the tests
// that compare the engine's probes with the fathom program.
#pragma once
#include <string>
#include <vector>

#include "support/temp_dir.h"

// The directory with every 3- and 4-man table, both kinds (KESTRANE_SYZYGY_DIR overrides it).
const char* SyzygyTestDir();
// The endgames of the .rtbw files in a directory ("KRvKP"), sorted.
std::vector<std::string> SyzygyEndgames(const char* dir);
// `count` random legal positions of an endgame (the side to move not giving check away, no
// pawn on the first or last rank), either side to move; every other one of those with pawns
// of both colours have an en-passant capture to play. Same seed, same positions.
std::vector<std::string> RandomSyzygyFens(const std::string& endgame, int count, unsigned seed);
// Board squares 0..63 (a1 = 0, a letter per man, 0 empty) as the placement field of a FEN.
std::string FenPlacement(const char board[64]);
// The fathom program, empty when it is not installed.
std::string FathomProgram();
// A copy of a table directory's files (or of the named files only) in a fresh temporary
// directory, removed by RemoveDirectory (support/temp_dir.h).
std::string CopyTables(const char* from, const std::vector<std::string>& names = {});
