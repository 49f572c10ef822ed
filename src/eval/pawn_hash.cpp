// The pawn-structure table of the search context, its lookups and the entry checker.
#include "eval/pawn_hash.h"
#include <cstddef>
#include <initializer_list>
#include "base/invariant.h"
#include "base/types.h"
#include "eval/eval_tables.h"
#include "eval/pawn_structure.h"
#include "eval/root_tables.h"
#include "eval/squares.h"

// Both lookups refuse a check value of 0, so zero never counts as a match.
static inline uint32_t EntryCheck(uint32_t pawnKey2) { return pawnKey2 ^ PawnStamp; }

// Read-only probe: on a miss it returns nullptr and leaves the table untouched.
const PawnEntry* FindPawnEntry(const Position* pos, uint32_t pawnKey1, uint32_t pawnKey2) {
  const PawnEntry* e = &TablesOf(pos)->pawns[pawnKey1 & (PawnHashSize - 1)];
  uint32_t check = EntryCheck(pawnKey2);
  if (check == 0 || e->key != check) return nullptr;
  KESTRANE_ASSERT(PawnEntryIsOk(e, pos->board));
  return e;
}

// On a miss it overwrites the slot, whatever it held, and writes the key only after AnalysePawns
// has filled the entry. A check of 0 is still stored, but it can never hit, so that structure is
// recomputed each time.
const PawnEntry* LookupPawnEntry(Position* pos, const PlyState* ps) {
  PawnEntry* e = &TablesOf(pos)->pawns[ps->pawnKey1 & (PawnHashSize - 1)];
  uint32_t check = EntryCheck(ps->pawnKey2);
  if (check != 0 && e->key == check) {
    KESTRANE_ASSERT(PawnEntryIsOk(e, pos->board));
    return e;
  }
  AnalysePawns(pos, e);
  e->key = check;
  return e;
}

// Touches the entry in 64-byte steps, so an entry larger than one line is loaded whole.
void PrefetchPawnEntry(const Position* pos, uint32_t pawnKey1) {
  const char* e = reinterpret_cast<const char*>(&TablesOf(pos)->pawns[pawnKey1 & (PawnHashSize - 1)]);
  for (size_t offset = 0; offset < sizeof(PawnEntry); offset += 64) __builtin_prefetch(e + offset);
}

// A nonzero side reads Black's flag.
int PawnEntryHasAdvancedPasser(const PawnEntry* entry, int side) {
  return (entry->flags & (side ? PawnBlackPasserFar : PawnWhitePasserFar)) != 0;
}

void ClearPawnHash(EvalTables* tables) {
  for (int i = 0; i < PawnHashSize; i++) tables->pawns[i] = PawnEntry{};
}

// Recomputes counts, file tallies, colour counts, rearmost ranks and pawn attacks from the board,
// then compares them with the entry. A rearmost of 9 for White or 0 for Black means no pawn on
// that file; files 0 and 9 never hold pawns.
int PawnEntryIsOk(const PawnEntry* e, const int8_t board[65]) {
  PawnEntry fresh{};
  for (int f = 0; f <= 9; f++) {
    fresh.rearmost[White][f] = 9;
    fresh.rearmost[Black][f] = 0;
  }
  uint64_t pawns[2] = {0, 0};
  for (int s = 1; s <= 64; s++) {
    int code = board[s];
    if (code != WPawn && code != BPawn) continue;
    int side = PieceSide(code), f = FileOf(s), r = RankOf(s);
    pawns[side] |= SquareMask[s];
    fresh.pawnCount[side]++;
    fresh.pawnsOnFile[f]++;
    fresh.sidePawnsOnFile[side][f]++;
    fresh.colourCount[side][SquareColour[s]]++;
    if (side == White ? r < fresh.rearmost[White][f] : r > fresh.rearmost[Black][f]) fresh.rearmost[side][f] = int8_t(r);
    int ahead = s + Forward(side);
    // The file checks keep attacks from wrapping onto the far edge.
    if (f > 1) fresh.pawnAttacks[side] |= SquareMask[ahead - 1];
    if (f < 8) fresh.pawnAttacks[side] |= SquareMask[ahead + 1];
  }
  for (int side = White; side <= Black; side++) {
    if (e->pawnCount[side] != fresh.pawnCount[side] || e->pawnAttacks[side] != fresh.pawnAttacks[side]) return 0;
    // Passed and weak pawns must be a subset of the side's own pawns.
    if (e->pawns[side] != pawns[side] || ((e->passed[side] | e->weak[side]) & ~pawns[side])) return 0;
    for (int c = 0; c < 2; c++) {
      if (e->colourCount[side][c] != fresh.colourCount[side][c]) return 0;
      if (e->nonPassedColour[side][c] < 0 || e->nonPassedColour[side][c] > e->colourCount[side][c]) return 0;
    }
    for (int f = 0; f <= 9; f++)
      if (e->sidePawnsOnFile[side][f] != fresh.sidePawnsOnFile[side][f] || e->rearmost[side][f] != fresh.rearmost[side][f])
        return 0;
  }
  for (int f = 0; f <= 9; f++)
    if (e->pawnsOnFile[f] != fresh.pawnsOnFile[f]) return 0;
  return 1;
}
