// The root move list and the state of the root search: building, restriction to
// "searchmoves", ordering, and searching one root move.
#pragma once
#include <cstdint>
#include "board/position.h"

constexpr int MaxRootMoves = 221;
constexpr int ScoreHistorySize = 100;

// A root move with its ordering key: at first the capture score minus the evaluation after the
// move, later grown by the nodes each iteration spent on it.
struct RootMove {
  Move move;
  int64_t key;
};

// The state of the current root search, read by the clock checks and the reports.
struct RootRecord {
  RootMove moves[MaxRootMoves + 1];    // ends with move 0 and key 0x7FFFFFFF
  int count;                           // root moves in the list
  int singleMove;                      // the root has exactly one legal move
  int pondering;                       // started as a ponder search and no ponder hit seen yet
  int lines;                           // principal variations the request asks for
  int restricted;                      // the request named the root moves to search
  int searchingFirstMove;              // the first root move of the iteration is being searched
  Move bestMove;                       // best move so far
  int score;                           // root score of the best move
  int tablebaseScore;                  // the root's tablebase result; 30001 when none or given up
  int scoreHistory[ScoreHistorySize];  // root score at the end of each iteration
  // Time events of the search.
  int32_t pendingBonus;     // time the easy-move rule took away
  int firstMoveTrouble;     // the first move failed high or low twice
  int easyMoves;            // times the easy-move rule shortened the target
  uint64_t firstMoveNodes;  // nodes of the first root move over all iterations
  int completedDepth;       // the main thread's last complete iteration
};

extern RootRecord RootInfo;
// 1 while nothing is wrong with the first move; the clock may then stop the search early.
extern int32_t NoTroubleFlag;

// Fills record->moves with the legal moves of the root, each keyed by its capture score minus
// the evaluation after it; returns the count.
int BuildRootMoves(Position* pos, PlyState* root, RootRecord* record);
// Keeps only the listed moves (zero-terminated), in the order given, up to the first one that
// is not a root move; an empty result leaves the list unchanged.
void RestrictRootMoves(RootRecord* record, const Move* listed);
// `first` to the front, the others by descending key; equal keys keep their order.
void OrderRootMoves(RootRecord* record, Move first);
// Moves `move` to position `index`, shifting the moves between down by one.
void BringRootMove(RootRecord* record, Move move, int index);
int FindRootMove(const RootRecord* record, Move move);

// 1 when the move is legal at the root and the position after it has occurred before.
int RootMoveRepeats(Position* pos, PlyState* root, Move move);
