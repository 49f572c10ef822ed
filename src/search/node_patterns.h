// What the searches test at a node besides its moves: repetitions, the extensions of its
// depth, threats for futility, the queen-mate pattern, the null-move guards and x-ray support.
#pragma once
#include <cstdint>
#include "board/position.h"

// Set by the root search before its threads start; read-only while they search. The limits
// of each iteration and the counters a search writes are the context's (Position::search).
extern int32_t RootBalance;      // White material - Black material at the root
extern int32_t RepetitionShift;  // 2 in endgame-like classes, else 1

// 2110 when the side to move attacks a square next to the enemy king, else the value of the
// most valuable enemy piece it attacks (0 for none).
int ThreatGain(const Position* pos, const PlyState* node);
// An empty square next to the side to move's king that the opponent attacks with a slider,
// the side defends at most once, and among whose attackers is a queen that has company or a
// slider of its own behind it on the line.
int QueenMatePattern(const Position* pos, const PlyState* node);
// The king of the side to move has a square to go to that the opponent does not attack.
int KingHasFreeSquare(const Position* pos, const PlyState* node);
// The side to move has at least two pawns that can advance to a square the opponent does
// not attack.
int HasTwoFreePawnPushes(const Position* pos, const PlyState* node);
// A slider of `side` stands behind its piece on `from`, on the line from `from` to `to`.
int SliderBehind(const Position* pos, int side, int from, int to);
// The piece landing on `to` (MoveResultPiece) attacks the enemy king from there on the
// current board.
int GivesDirectCheck(const Position* pos, const PlyState* node, Move move);
// A quiet check of the quiescence search into a square the opponent attacks is searched
// only next to the enemy king and with support (a second attacker of the square, or a slider
// behind a piece other than a knight); into a square attacked twice, never.
int QuietCheckWorthSearching(const Position* pos, const PlyState* node, Move move);

// How many plies a node's depth grows: checks, recaptures, captures into pawn endings and
// pawn pushes to the seventh rank.

// 0, 1 or 3.
int ComputeExtension(const Position* pos, const PlyState* node, int depth, int alpha, int lazy);

// Repetition test over the key history continued by the search.

// 1 when key occurs `count` times among the positions with the same side to move as the
// current one (pos->keyPtr), walking back from four entries before it in steps of two and
// never past `irreversible` (the entry of the last irreversible move).
int IsRepetition(const Position* pos, const uint32_t* irreversible, uint32_t key, int count);

// Plies since the last irreversible move (the fifty-move distance).
inline int ReversiblePlies(const Position* pos, const PlyState* ps) { return int(pos->keyPtr - ps->irreversible); }

// The score of a repeated position: 0, or a small edge that grows with the ply for the side
// giving the checks (-(ply >> RepetitionShift) when the side to move is in check here,
// +(ply >> RepetitionShift) when only the position one ply earlier was in check).
int RepetitionScore(const PlyState* node);
