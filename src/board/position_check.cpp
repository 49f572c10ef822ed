/*
 * Checks that a position's bookkeeping agrees with its board, and changes nothing. PositionIsOk
 * runs ListsAreOk, AttackTablesAreOk and StateIsOk in that order, stops at the first one that
 * fails, and returns 1 only when all three pass. ListsAreOk cross-checks the piece lists, the
 * square-to-entry index, the piece counts, the slot tables and the undo stack against the 64 board
 * squares. AttackTablesAreOk rebuilds both attack tables from the lists and compares them cell by
 * cell. StateIsOk recomputes the keys, material, phase, signatures and men count from the board
 * and compares them with the ply state.
 */
#include "board/position_check.h"

#include <algorithm>
#include <cstring>

#include "board/attack_update.h"
#include "board/keys.h"
#include "board/piece_values.h"

namespace {

// A code must lie in 1..15 and its low three bits must be neither 0 nor 4; for example 9 (low bits
// 1) passes, while 8 (low bits 0) and 12 (low bits 4) fail.
bool ValidCode(int code) { return code > 0 && code < 16 && (code & 7) != 0 && (code & 7) != 4; }

bool ListsAreOk(const Position* pos) {
  // This is indexed directly by square 1..64, so slot 0 stays unused.
  int seen[65] = {};
  for (int side = 0; side < 2; side++) {
    const uint8_t* list = pos->pieceList[side];
    int index = 0;
    // Entry 0 is always read, even when it is zero, so a list with no king fails the square test.
    // The walk then stops at the first zero entry after it, which is the terminator.
    for (; index < PieceListSize && (index == 0 || list[index] != 0); index++) {
      int sq = list[index];
      // Captured entries after the king hold no square; they are counted against the undo stack
      // further down.
      if (sq == CapturedMark && index > 0) continue;
      if (sq < 1 || sq > 64 || seen[sq]) return false;
      int code = pos->board[sq];
      if (!ValidCode(code) || PieceSide(code) != side || pos->entryOf[sq] != index) return false;
      // Entry 0 must be exactly the side's king: a king at any other index, or a non-king at index
      // 0, fails.
      if ((index == 0) != (PieceKind(code) == WKing)) return false;
      seen[sq] = 1;
    }
    if (index == PieceListSize) return false;  // no terminator
  }
  int count[16] = {};
  for (int sq = 1; sq <= 64; sq++) {
    int code = pos->board[sq];
    if (code == 0) continue;
    // Every occupied square must have been reached through a list, so the lists and the board hold
    // exactly the same pieces.
    if (!ValidCode(code) || !seen[sq]) return false;
    count[code]++;
  }
  // board[0] is a sentinel that must hold -1.
  if (pos->board[0] != -1) return false;
  for (int code = 0; code < 16; code++)
    if (pos->pieceCount[code] != count[code]) return false;

  // Slots: every live piece of a slot code listed once, entries of captured pieces allowed.
  for (int code = 0; code < 16; code++) {
    // Only valid codes that are neither kings nor pawns keep slots; every other code must have a
    // slot count of zero.
    bool slotCode = ValidCode(code) && PieceKind(code) != WKing && !IsPawnCode(code);
    const PieceSlots* slots = &pos->slots[code];
    if (!slotCode) {
      if (slots->count != 0) return false;
      continue;
    }
    // The entry just past the last used one must be zero.
    if (slots->count > MaxSlotPieces || slots->entry[slots->count] != 0) return false;
    int live = 0;
    for (int i = 0; i < slots->count; i++) {
      int index = slots->entry[i];
      // A slot index skips entry 0, the king, and stays below the final list position.
      if (index < 1 || index >= PieceListSize - 1) return false;
      int sq = pos->pieceList[PieceSide(code)][index];
      if (sq == CapturedMark) continue;
      if (sq < 1 || sq > 64 || pos->board[sq] != code) return false;
      live++;
    }
    // Captured pieces may linger in slots, but the live ones must equal the board count for that
    // code.
    if (live != count[code]) return false;
  }

  // Undo stack: captured entries, each marked.
  if (pos->undoTop < 0 || pos->undoTop > int(sizeof pos->undoStack)) return false;
  // Each captured mark in either list counts once, and the undo stack must hold exactly that many
  // entries.
  int marked = 0;
  for (int side = 0; side < 2; side++)
    for (int index = 1; pos->pieceList[side][index] != 0; index++) marked += pos->pieceList[side][index] == CapturedMark;
  if (marked != pos->undoTop) return false;
  for (int i = 0; i < pos->undoTop; i++) {
    int undo = pos->undoStack[i];
    // An undo entry keeps the side above bit 5 and the list index in the low five bits; for
    // example 37 means side 1, index 5.
    if ((undo & 31) >= PieceListSize || pos->pieceList[undo >> 5][undo & 31] != CapturedMark) return false;
  }
  return true;
}

bool AttackTablesAreOk(const Position* pos) {
  // Both tables start from zero and receive the attacks of each live list entry, king first.
  AttackTable rebuilt[2];
  std::memset(rebuilt, 0, sizeof rebuilt);
  for (int side = 0; side < 2; side++) {
    const uint8_t* list = pos->pieceList[side];
    for (int index = 0; index == 0 || list[index] != 0; index++)
      if (list[index] != CapturedMark) AddAttacks(pos->board, &rebuilt[side], list[index], pos->board[list[index]]);
  }
  for (int side = 0; side < 2; side++) {
    // Cell 0 is compared as well, so the stored tables must leave it exactly as the rebuild does.
    for (int sq = 0; sq <= 64; sq++) {
      const AttackCell& have = pos->attacks[side].cell[sq];
      const AttackCell& want = rebuilt[side].cell[sq];
      if (have.count != want.count || have.sliders != want.sliders) return false;
      if (have.count < 0 || have.count > MaxCellAttackers) return false;
      // Same attacker squares, each listed once: the rebuild's are distinct.
      for (int i = 0; i < have.count; i++) {
        // The first count rules out duplicates in the stored cell, and the second requires each
        // stored square to appear in the rebuild. With equal counts this makes the two cells hold
        // the same squares in any order.
        if (std::count(have.from, have.from + have.count, have.from[i]) != 1) return false;
        if (std::count(want.from, want.from + want.count, have.from[i]) != 1) return false;
      }
    }
  }
  return true;
}

bool StateIsOk(const Position* pos, const PlyState* ps) {
  uint32_t key1, key2, pawn1, pawn2;
  // Both full keys and both pawn keys come from the board alone.
  ComputeKeys(pos->board, &key1, &key2);
  ComputePawnKeys(pos->board, &pawn1, &pawn2);
  if (ps->key1 != key1 || ps->key2 != key2 || ps->pawnKey1 != pawn1 || ps->pawnKey2 != pawn2) return false;
  // When a key history exists, its current entry must equal the ply's key2.
  if (pos->keyPtr != nullptr && *pos->keyPtr != ps->key2) return false;
  int material[2] = {}, phase[2] = {}, men = 0;
  uint32_t signature[2] = {};
  for (int sq = 1; sq <= 64; sq++) {
    int code = pos->board[sq];
    if (code == 0) continue;
    int side = PieceSide(code);
    men++;
    // Kings add no material but still add phase weight and signature.
    if (PieceKind(code) != WKing) material[side] += PieceValue[code];
    phase[side] += PhaseWeight[code];
    signature[side] += PieceSignatureWeight(code, sq);
  }
  for (int side = 0; side < 2; side++)
    if (ps->material[side] != material[side] || ps->phaseCount[side] != phase[side] || ps->signature[side] != signature[side])
      return false;
  if (ps->menCount != men) return false;
  if (!CastlingRightsFit(pos, ps->flags)) return false;
  int side = ps->side & 1;
  // The low bit of ps->side picks the side to move. The check bit must be set exactly when the
  // opponent's table shows an attacker on that side's king square, which is list entry 0.
  bool inCheck = pos->attacks[side ^ 1].cell[pos->pieceList[side][0]].count != 0;
  return ((ps->flags & InCheckFlag) != 0) == inCheck;
}

}  // namespace

int PositionIsOk(const Position* pos, const PlyState* ps) {
  return ListsAreOk(pos) && AttackTablesAreOk(pos) && StateIsOk(pos, ps);
}
