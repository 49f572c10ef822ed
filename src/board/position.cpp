// The search position's derived records: piece lists built from the board, a copy of a node
// for another search context, and whether castling rights fit the board.
#include <cstring>
#include <cstddef>
#include <algorithm>
#include "board/position.h"
#include "board/piece_values.h"

// Piece lists, slots and counts derived from the board.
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

bool CastlingRightsFit(const Position* pos, uint32_t flags) {
  for (int side = White; side <= Black; side++)
    for (int wing = KingSideWing; wing <= QueenSideWing; wing++) {
      if (!(flags & CastleRight[side][wing])) continue;
      const CastlingWing& w = pos->castling.wing[side][wing];
      if (w.move == 0 || pos->board[MoveFrom(w.move)] != WKing + side * BlackBit ||
          pos->board[w.rookFrom] != WRook + side * BlackBit)
        return false;
    }
  return true;
}
