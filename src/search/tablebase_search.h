// Tablebases in the search: which nodes probe them and what their results score, for the
// Nalimov tables (through the engine's tablebase folder) and the Syzygy tables.
//
// Score ranges (side to move's view): checkmate +-30000 less the ply and Nalimov's
// distance-to-mate results above 29000 form the mate range; a Syzygy win scores
// SyzygyWinScore less the ply (27901 to 28000), a Syzygy loss the negation (a checkmated side
// found by a probe: -29999 plus the ply, as from the Nalimov tables); a draw, or with
// Syzygy50MoveRule a cursed win or blessed loss, scores as a tablebase draw (+-1 or 0 by
// material). Syzygy wins rank below every mate and above every evaluation.
#pragma once
#include <atomic>
#include <cstdint>
#include "board/position.h"

// A probe result of the tablebases: none.
constexpr int NoTablebaseScore = 30001;

// Tablebases: positions of at most TablebasePieceLimit men are probed (0: none); a capture
// or promotion is probed only while ply <= rootDepth - TablebaseDepthCut. The main search
// thread changes both during a search (giving the tables up, probing less deep); hits are
// counted per context (Position::search) for the reports.
extern std::atomic<int32_t> TablebasePieceLimit;
extern std::atomic<int32_t> TablebaseDepthCut;
// A tablebase result as a score from the side to move's view, one point nearer to zero than
// the mate it announces (so a found mate is preferred): mate in n moves 30000 - 2n, mated in
// n moves -29999 + 2n, checkmated -29999, draw 0; NoTablebaseScore for distances no table
// holds. A win and the loss after its best move score alike from either side, wherever a
// line's probe falls, so that lines ending at the two sides' probes compare exactly.
constexpr int MaxTablebaseMoves = 499;
int TablebaseScoreOfResult(int32_t result);
// The tablebase probe of a search position, its time added to TablebaseTime; a score as above
// or NoTablebaseScore. A side in check without a legal move scores as checkmated whatever the
// table holds.
int TimedTablebaseProbe(Position* pos, PlyState* node);
// A tablebase draw: +1 for the side with more material, -1 for the side with less, else 0.
int TablebaseDrawScore(const PlyState* node);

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
