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
