// The search position's derived records: piece lists and attack tables built from the board,
// a copy of a node for another search context, and the invariant checker.
#include <cstring>
#include <cstddef>
#include <algorithm>
#include "board/position.h"
#include "board/attack_update.h"
#include "board/piece_values.h"

// Piece lists, slots, counts and attack tables derived from the board.
namespace {

bool KindInScan(int kind, int scan) {
  static const int ScanKinds[5][2] = {{WKing, WPawn}, {WKnight, 0}, {WBishop, 0}, {WRook, 0}, {WQueen, 0}};
  return kind == ScanKinds[scan][0] || kind == ScanKinds[scan][1];
}

}  // namespace

void BuildPieceLists(Position* pos) {
  pos->board[0] = -1;
  std::memset(pos->pieceCount, 0, sizeof pos->pieceCount);
  std::memset(pos->slots, 0, sizeof pos->slots);
  std::memset(pos->pieceList, 0, sizeof pos->pieceList);
  std::memset(pos->listCode, 0, sizeof pos->listCode);
  std::memset(pos->entryOf, 0, sizeof pos->entryOf);
  int length[2] = {1, 1};
  // King and pawns, then knights, bishops, rooks and queens, each by ascending square.
  for (int scan = 0; scan < 5; scan++) {
    for (int sq = 1; sq <= 64; sq++) {
      int code = pos->board[sq];
      if (code <= 0 || code > 15) continue;
      if (scan == 0) pos->pieceCount[code]++;
      if (!KindInScan(PieceKind(code), scan)) continue;
      int side = PieceSide(code);
      int index;
      if (PieceKind(code) == WKing) {
        index = 0;
      } else {
        if (length[side] >= PieceListSize - 1) continue;  // more pieces than a side can have
        index = length[side]++;
      }
      pos->pieceList[side][index] = uint8_t(sq);
      pos->listCode[side][index] = code;
      pos->entryOf[sq] = uint8_t(index);
    }
  }
  for (int side = 0; side < 2; side++) {
    pos->pieceList[side][length[side]] = 0;
    pos->listCode[side][0] = WKing + side * BlackBit;
    for (int index = 1; index < length[side]; index++) {
      int code = pos->board[pos->pieceList[side][index]];
      if (IsPawnCode(code)) continue;
      PieceSlots* slots = &pos->slots[code];
      if (slots->count >= MaxSlotPieces) continue;
      slots->entry[slots->count++] = uint8_t(index);
      slots->entry[slots->count] = 0;
    }
  }
  pos->undoTop = 0;
}

void BuildAttackTables(Position* pos) {
  std::memset(pos->attacks, 0, sizeof pos->attacks);
  for (int side = 0; side < 2; side++) {
    const uint8_t* list = pos->pieceList[side];
    if (list[0] != 0) AddAttacks(pos->board, &pos->attacks[side], list[0], pos->board[list[0]]);
    for (int index = 1; list[index] != 0; index++)
      if (list[index] != CapturedMark)
        AddAttacks(pos->board, &pos->attacks[side], list[index], pos->board[list[index]]);
  }
}

template <typename T>
static T* Moved(T* p, const Position* from, Position* to) {
  const char* base = reinterpret_cast<const char*>(from);
  const char* at = reinterpret_cast<const char*>(p);
  if (!p || at < base || at >= base + sizeof(Position)) return p;
  return reinterpret_cast<T*>(reinterpret_cast<char*>(to) + (at - base));
}

size_t NodeCopySize(int ply) { return offsetof(Position, plies) + size_t(ply + 1) * sizeof(PlyState); }

void SaveSearchNode(unsigned char* bytes, const Position* from, int ply) {
  std::memcpy(bytes, from, NodeCopySize(ply));
}

void RestoreSearchNode(Position* to, const unsigned char* bytes, const Position* origin, int ply) {
  std::memcpy(static_cast<void*>(to), bytes, NodeCopySize(ply));
  to->keyPtr = Moved(to->keyPtr, origin, to);
  for (int i = 0; i <= ply; ++i) {
    PlyState& state = to->plies[i];
    state.irreversible = Moved(state.irreversible, origin, to);
    state.quietBase = Moved(state.quietBase, origin, to);
    state.tacticalBase = Moved(state.tacticalBase, origin, to);
    state.quietCursor = Moved(state.quietCursor, origin, to);
    state.tacticalCursor = Moved(state.tacticalCursor, origin, to);
  }
  // The later ply states keep only what the root set once: their side and ply.
  for (int i = ply + 1; i < PlyStackSize; ++i) {
    to->plies[i].side = int8_t(to->plies[ply].side ^ ((i - ply) & 1));
    to->plies[i].ply = uint8_t(i);
  }
}

namespace {

bool ValidCode(int code) { return code > 0 && code < 16 && (code & 7) != 0 && (code & 7) != 4; }

bool ListsAreOk(const Position* pos) {
  int seen[65] = {};
  for (int side = 0; side < 2; side++) {
    const uint8_t* list = pos->pieceList[side];
    int index = 0;
    for (; index < PieceListSize && (index == 0 || list[index] != 0); index++) {
      int sq = list[index];
      if (sq == CapturedMark && index > 0) continue;
      if (sq < 1 || sq > 64 || seen[sq]) return false;
      int code = pos->board[sq];
      if (!ValidCode(code) || PieceSide(code) != side || pos->entryOf[sq] != index) return false;
      if ((index == 0) != (PieceKind(code) == WKing)) return false;
      seen[sq] = 1;
    }
    if (index == PieceListSize) return false;  // no terminator
  }
  int count[16] = {};
  for (int sq = 1; sq <= 64; sq++) {
    int code = pos->board[sq];
    if (code == 0) continue;
    if (!ValidCode(code) || !seen[sq]) return false;
    count[code]++;
  }
  if (pos->board[0] != -1) return false;
  for (int code = 0; code < 16; code++)
    if (pos->pieceCount[code] != count[code]) return false;

  // Slots: every live piece of a slot code listed once, entries of captured pieces allowed.
  for (int code = 0; code < 16; code++) {
    bool slotCode = ValidCode(code) && PieceKind(code) != WKing && !IsPawnCode(code);
    const PieceSlots* slots = &pos->slots[code];
    if (!slotCode) {
      if (slots->count != 0) return false;
      continue;
    }
    if (slots->count > MaxSlotPieces || slots->entry[slots->count] != 0) return false;
    int live = 0;
    for (int i = 0; i < slots->count; i++) {
      int index = slots->entry[i];
      if (index < 1 || index >= PieceListSize - 1) return false;
      int sq = pos->pieceList[PieceSide(code)][index];
      if (sq == CapturedMark) continue;
      if (sq < 1 || sq > 64 || pos->board[sq] != code) return false;
      live++;
    }
    if (live != count[code]) return false;
  }

  // Undo stack: captured entries, each marked.
  if (pos->undoTop < 0 || pos->undoTop > int(sizeof pos->undoStack)) return false;
  int marked = 0;
  for (int side = 0; side < 2; side++)
    for (int index = 1; pos->pieceList[side][index] != 0; index++)
      marked += pos->pieceList[side][index] == CapturedMark;
  if (marked != pos->undoTop) return false;
  for (int i = 0; i < pos->undoTop; i++) {
    int undo = pos->undoStack[i];
    if ((undo & 31) >= PieceListSize || pos->pieceList[undo >> 5][undo & 31] != CapturedMark) return false;
  }
  return true;
}

bool AttackTablesAreOk(const Position* pos) {
  AttackTable rebuilt[2];
  std::memset(rebuilt, 0, sizeof rebuilt);
  for (int side = 0; side < 2; side++) {
    const uint8_t* list = pos->pieceList[side];
    for (int index = 0; index == 0 || list[index] != 0; index++)
      if (list[index] != CapturedMark) AddAttacks(pos->board, &rebuilt[side], list[index], pos->board[list[index]]);
  }
  for (int side = 0; side < 2; side++) {
    for (int sq = 0; sq <= 64; sq++) {
      const AttackCell& have = pos->attacks[side].cell[sq];
      const AttackCell& want = rebuilt[side].cell[sq];
      if (have.count != want.count || have.sliders != want.sliders) return false;
      if (have.count < 0 || have.count > MaxCellAttackers) return false;
      // Same attacker squares, each listed once: the rebuild's are distinct.
      for (int i = 0; i < have.count; i++) {
        if (std::count(have.from, have.from + have.count, have.from[i]) != 1) return false;
        if (std::count(want.from, want.from + want.count, have.from[i]) != 1) return false;
      }
    }
  }
  return true;
}

bool StateIsOk(const Position* pos, const PlyState* ps) {
  uint32_t key1, key2, pawn1, pawn2;
  ComputeKeys(pos->board, &key1, &key2);
  ComputePawnKeys(pos->board, &pawn1, &pawn2);
  if (ps->key1 != key1 || ps->key2 != key2 || ps->pawnKey1 != pawn1 || ps->pawnKey2 != pawn2) return false;
  if (pos->keyPtr != nullptr && *pos->keyPtr != ps->key2) return false;
  int material[2] = {}, phase[2] = {}, men = 0;
  uint32_t signature[2] = {};
  for (int sq = 1; sq <= 64; sq++) {
    int code = pos->board[sq];
    if (code == 0) continue;
    int side = PieceSide(code);
    men++;
    if (PieceKind(code) != WKing) material[side] += PieceValue[code];
    phase[side] += PhaseWeight[code];
    signature[side] += PieceSignatureWeight(code, sq);
  }
  for (int side = 0; side < 2; side++)
    if (ps->material[side] != material[side] || ps->phaseCount[side] != phase[side] ||
        ps->signature[side] != signature[side])
      return false;
  if (ps->menCount != men) return false;
  if (!CastlingRightsFit(pos, ps->flags)) return false;
  int side = ps->side & 1;
  bool inCheck = pos->attacks[side ^ 1].cell[pos->pieceList[side][0]].count != 0;
  return ((ps->flags & InCheckFlag) != 0) == inCheck;
}

}  // namespace

int PositionIsOk(const Position* pos, const PlyState* ps) {
  return ListsAreOk(pos) && AttackTablesAreOk(pos) && StateIsOk(pos, ps);
}
