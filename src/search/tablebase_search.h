// Tablebases in the search: the root's own result and the root moves kept by it, which
// positions the search probes and what their results score, for the Nalimov tables (through
// the engine's tablebase folder) and the Syzygy tables.
#pragma once
#include <atomic>
#include <cstdint>
#include "board/position.h"

// At the root: which positions the search probes, the root's own result, the drawing moves
// kept when the side to move is ahead in a drawn position, the check of every iteration's score
// against the root's result, and the root moves the Syzygy tables keep.

// The most men a probed position of this search may have: the largest tables available when
// "Use Tablebases" is not Never and the root is an endgame class or has at most 12 men;
// otherwise 0.
int RootTablebasePieceLimit(const PlyState* root);

// With few enough men, probes the root, reports its result and keeps it in
// RootInfo.tablebaseScore (NoTablebaseScore when there is none). A drawn root where the side
// to move has more material, searched for one line without "searchmoves", keeps only the
// root moves after which the opponent has no tablebase win; when two or more remain, the
// search runs over those without probes (so the engine tries to win the draw) and a clock
// search's target is cut to three seconds.
void ProbeRootTablebase(Position* pos, PlyState* root);

// After the iteration of depth d: false when the search ends because it confirmed the root's
// tablebase result (a draw, or a score within 1 of it). A score that disagrees from depth 4 on
// gives the tables up for this search: no more probes and root score 0, with *givenUp set so
// that the caller clears the hash tables, whose scores came from the tables. Also deepens the
// probe cut when probes take more than their share of the time.
bool CheckRootTablebase(int depth, bool* givenUp);

// Syzygy tables at the root of a search: the root moves that keep the best result.

// When the root is in the Syzygy tables (their distance-to-zero files included) and the
// Nalimov tables did not answer for it: keeps only the root moves whose result is the best
// one (a win, else a cursed win, a draw, a blessed loss; a cursed win and a blessed loss are
// draws with Syzygy50MoveRule, which counts the root's fifty-move plies too). Winning moves
// are ordered by distance to zero, shortest first; once a position of the game has come back
// since the last capture or pawn move, only the shortest stay. Of losing moves only those
// that resist longest stay. The search then chooses among the moves kept. A drawn root where the side to
// move has more material, searched for one line without "searchmoves", is searched without
// probes so that the engine tries to win it. Reports the result in a notice.
void RankSyzygyRoot(Position* pos, PlyState* root);

// At the nodes: which probe the tables and what their results score.
//
// Score ranges (side to move's view): checkmate +-30000 less the ply and Nalimov's
// distance-to-mate results above 29000 form the mate range; a Syzygy win scores
// SyzygyWinScore less the ply (27901 to 28000), a Syzygy loss the negation (a checkmated side
// found by a probe: -29999 plus the ply, as from the Nalimov tables); a draw, or with
// Syzygy50MoveRule a cursed win or blessed loss, scores as a tablebase draw (+-1 or 0 by
// material). Syzygy wins rank below every mate and above every evaluation.

// A probe result of the tablebases: none.
constexpr int NoTablebaseScore = 30001;

// Tablebases: positions of at most TablebasePieceLimit men are probed (0: none); a capture
// or promotion is probed only while ply <= rootDepth - TablebaseDepthCut (search/time_control.h,
// which deepens the cut when probes take more than their share of the time). The main search
// thread changes both during a search (giving the tables up, probing less deep); hits are
// counted per context (Position::search) for the reports.
extern std::atomic<int32_t> TablebasePieceLimit;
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
