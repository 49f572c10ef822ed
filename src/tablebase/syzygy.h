// Syzygy tablebases (.rtbw win/draw/loss and .rtbz distance-to-zero files), probed through
// the fathom library where the build found it. Every call may come from any thread: probes
// share one lock that a new path takes alone, and a root probe (not safe beside other
// probes in the library) takes it alone too.
#pragma once
#include <cstdint>

#include "board/position.h"
#include "tablebase/syzygy_files.h"

// Results for the side to move, in the library's order: a cursed win is a win that the
// fifty-move rule turns into a draw, a blessed loss a loss it saves.
enum SyzygyWdl : int {
  SyzygyLoss = 0,
  SyzygyBlessedLoss = 1,
  SyzygyDraw = 2,
  SyzygyCursedWin = 3,
  SyzygyWin = 4,
  SyzygyNoResult = -1,
};

// Whether this build probes Syzygy tables at all (false where the library was not found).
bool SyzygySupported();
// Replaces the tables by those of `paths` (directories separated by platform.h's PathListSeparator;
// empty for none). Returns the most men of the tables now in use, 0 for none; the report
// says what was searched and what was left out. Without support: 0 and nothing searched.
int SyzygyUsePaths(const char* paths, SyzygyFileReport* report);
// The most men any table in use holds (0: none). Safe to read at any time.
int SyzygyLargest();
// No tables in use any more, their links removed (at shutdown).
void SyzygyRelease();

// The win/draw/loss of the position as if its fifty-move counter were zero; SyzygyNoResult
// when it has castling rights, more men than the tables or its table cannot be read.
int SyzygyProbeWdl(const Position* pos, const PlyState* ps);

constexpr int SyzygyMaxMoves = 256;
struct SyzygyMoveResult {
  Move move;
  int wdl;  // SyzygyWdl for the side that plays the move
  int dtz;  // plies from the position to the next capture or pawn move, this move counted
};
struct SyzygyRootResult {
  int wdl;  // of the position for its side to move
  int dtz;  // plies to the next capture or pawn move with best play; 0 when none can come
  int count;
  SyzygyMoveResult moves[SyzygyMaxMoves];
};
// Win/draw/loss and distance to zero of the position and of every legal move, under a
// fifty-move counter of `rule50` plies (0 for results without the rule). Needs the
// distance-to-zero file of every endgame involved: false when one is missing or cannot be
// read, or the position has castling rights or more men than the tables. A position without
// legal moves is answered from the rules (checkmated: a loss; stalemate: a draw). The
// position is made and unmade on the way and left as it was.
bool SyzygyProbeRoot(Position* pos, PlyState* ps, int rule50, SyzygyRootResult* out);
