// The tablebases at the root of a search: which positions the search probes, the root's own
// result, the drawing moves kept when the side to move is ahead in a drawn position, the check
// of every iteration's score against the root's result, and the root moves the Syzygy tables
// keep.
#pragma once

struct Position;
struct PlyState;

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
// gives the tables up for this search: no more probes, the hash tables cleared, root score 0.
// Also deepens the probe cut when probes take more than their share of the time.
bool CheckRootTablebase(int depth);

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
