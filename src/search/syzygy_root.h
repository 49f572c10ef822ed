// Syzygy tables at the root of a search: the root moves that keep the best result.
#pragma once

struct Position;
struct PlyState;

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
