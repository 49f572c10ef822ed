// Syzygy tables in the search: which nodes probe them and what their results score.
//
// Score ranges (side to move's view): checkmate +-30000 less the ply and Nalimov's
// distance-to-mate results above 29000 form the mate range; a Syzygy win scores
// SyzygyWinScore less the ply (27901 to 28000), a Syzygy loss the negation (a checkmated side
// found by a probe: -29999 plus the ply, as from the Nalimov tables); a draw, or with
// Syzygy50MoveRule a cursed win or blessed loss, scores as a tablebase draw (+-1 or 0 by
// material). Syzygy wins rank below every mate and above every evaluation.
#pragma once
#include <cstdint>

#include "board/position.h"

constexpr int SyzygyWinScore = 28000;
constexpr int SyzygyWinFloor = SyzygyWinScore - MaxPly;  // every Syzygy win scores above it

// Men a position of this search may have to be probed; 0 when the search does not probe.
extern int32_t SyzygyPieceLimit;

// At the start of a search: the limit from SyzygyProbeLimit and the tables in use.
void StartSyzygySearch();
// No more probes in this search (a drawn root the engine tries to win).
void StopSyzygyProbes();

// The score of a win/draw/loss result at the node, or NoTablebaseScore for none.
int SyzygyScore(int wdl, const PlyState* node);
// A node below the root reached by a capture or a pawn move, with few enough men and at
// least SyzygyProbeDepth plies to go: its score from the tables, else NoTablebaseScore. A
// checkmated side scores as a table's checkmate (see TimedTablebaseProbe). The move lists
// above the node's cursors serve as scratch.
int ProbeSyzygyInSearch(Position* pos, PlyState* node, int depth);
