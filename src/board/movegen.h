// Pseudo-legal move generation into the per-ply lists.
#pragma once
#include <cstdint>
#include "board/position.h"
#include "board/move_order.h"

enum GenerateMode { GenTactical = 0, GenQuiet = 1, GenAll = 2, GenQuietChecks = 3 };

// Writes scored moves at the ply's cursors: tactical moves (captures, en passant,
// promotions; CaptureScore) and quiet moves (history scores, killers just below the end
// marker); each list ends with score MoveListEnd and its cursor then points past the marker.
// In check (0x400 with a checker present) every mode gives all evasions into both lists.
// allPromotions 0 gives queen promotions only. hashMove1 and triedHashMove2 are removed.
// Sets listsMade bits and adds to moveTotal. A stack with fewer than MaxListEntries + 1
// entries left gets an empty list instead.
void GenerateMoves(Position* pos, PlyState* ps, int mode, int allPromotions);

// Writing scored entries into the two per-ply lists, shared by the generator, the evasion
// generator and the plausibility test.
struct MoveWriter {
  Position* pos;
  MoveEntry* quiet;        // next free entry of the quiet list
  MoveEntry* tactical;     // next free entry of the tactical list
  const int32_t* history;  // the side's history counters, killers swapped in
  int side;
  int allPromotions;
};

inline bool IsEnemyPiece(int code, int side) { return code > 0 && PieceSide(code) != side; }

inline bool OnHomeRank(int side, int sq) { return side == White ? sq < 17 : sq > 48; }

inline void AddQuiet(MoveWriter* w, Move move) {
  w->quiet->move = move;
  w->quiet->score = w->history[move & 0x3FFF];
  w->quiet++;
}

inline void AddTactical(MoveWriter* w, Move move) {
  w->tactical->move = move;
  w->tactical->score = CaptureScore(move, w->pos);
  w->tactical++;
}

// Queen, rook, knight, bishop; the queen alone without the all-promotions flag.
inline void AddPromotions(MoveWriter* w, Move move) {
  static const int Order[4] = {WQueen, WRook, WKnight, WBishop};
  int colour = w->side * BlackBit;
  int count = w->allPromotions ? 4 : 1;
  for (int i = 0; i < count; i++) AddTactical(w, move | Move(Order[i] + colour) << 14);
}

// Complete evasions for a side in check: captures of a single checker, king moves and
// interpositions against a single sliding checker.
void GenerateEvasions(MoveWriter* w, PlyState* ps);

// Perft: legal leaf nodes counted with the engine's own generator and make legality; the
// last ply is counted from the attack tables without making its moves.
// Leaf nodes `depth` plies below ps (depth >= 1), every promotion counted.
uint64_t Perft(Position* pos, PlyState* ps, int depth);

// Per legal root move: the move and its subtree count, in generation order.
struct PerftDivision {
  Move move;
  uint64_t nodes;
};
// Writes at most `capacity` divisions and returns how many legal root moves there are.
int PerftDivide(Position* pos, PlyState* ps, int depth, PerftDivision* out, int capacity);
