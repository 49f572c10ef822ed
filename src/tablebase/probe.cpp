#include "tablebase/probe.h"

#include "board/legality.h"
#include "board/position.h"
#include "board/legal_count.h"
#include "tablebase/block_cache.h"
#include "tablebase/endgame_table.h"
#include "tablebase/index_layout.h"
#include "tablebase/registry.h"

// The squares used by the counts are on the board, on different squares, with no pawn on
// the first or last rank.
static int SquaresAreSound(const int32_t* counts, const int32_t* white, const int32_t* black) {
  uint64_t occupied = 0;
  for (int color = 0; color < 2; ++color) {
    const int32_t* list = color == 0 ? white : black;
    for (int entry = 0; entry < TbSquareListSize; ++entry) {
      int kind = entry / 4;
      if (kind > 0 && entry % 4 >= counts[color * 5 + kind - 1]) continue;
      if (kind == 0 && entry > 0) continue;
      int32_t square = list[entry];
      if (square < 0 || square > 63 || (occupied >> square & 1)) return 0;
      if (kind == TbPawn && (square < 8 || square > 55)) return 0;
      occupied |= uint64_t(1) << square;
    }
  }
  return 1;
}

// The squares of a colour's pawns, and of every man, as bit sets.
static uint64_t PawnSet(const int32_t* counts, const int32_t* list, int color) {
  uint64_t set = 0;
  for (int i = 0; i < counts[color * 5 + TbPawn - 1]; ++i) set |= uint64_t(1) << list[4 * TbPawn + i];
  return set;
}

static uint64_t OccupiedSet(const int32_t* counts, const int32_t* white, const int32_t* black) {
  uint64_t set = 0;
  for (int color = 0; color < 2; ++color) {
    const int32_t* list = color == 0 ? white : black;
    set |= uint64_t(1) << list[0];
    for (int kind = 1; kind <= 5; ++kind)
      for (int i = 0; i < counts[color * 5 + kind - 1]; ++i) set |= uint64_t(1) << list[4 * kind + i];
  }
  return set;
}

// The en-passant square kept for the index, or TbNoEnPassant: only when the last move can
// have been a double step past it and a pawn of the side to move can take.
static int32_t EnPassantForIndex(const int32_t* counts, const int32_t* white, const int32_t* black, int side,
                                 int32_t ep) {
  if (ep <= 0 || ep > 63) return TbNoEnPassant;
  const uint64_t own = PawnSet(counts, side == 0 ? white : black, side);
  const uint64_t other = PawnSet(counts, side == 0 ? black : white, side ^ 1);
  return TbEnPassantIsPossible(side, own, other, OccupiedSet(counts, white, black), ep) ? ep : TbNoEnPassant;
}

static int32_t ResultOfRaw(int32_t raw) {
  if (raw == 0 || raw == NoTableValue) return 0;
  if (raw >= 1) return 32767 - raw;
  if (raw >= -32766) return -32767 - raw;
  return raw == -32767 ? CheckmatedResult : 32767;
}

// The probe proper; the caller is counted among the readers of the registrations.
static int ProbeRegistered(const int32_t* counts, const int32_t* white, const int32_t* black, int32_t side,
                           int32_t epSquare, int32_t* result) {
  if (TbMaxPieces == 0) return 0;
  int record = EndgameLookup(counts);
  if (record == 0 || !SquaresAreSound(counts, white, black)) return 0;
  const int32_t ep = EnPassantForIndex(counts, white, black, side, epSquare);
  int32_t flip = 0, tableSideToMove = side;
  if (record < 0) {
    record = -record;
    const int32_t* swap = white;
    white = black;
    black = swap;
    tableSideToMove = side ^ 1;
    flip = 1;
  }
  const int tableSide = TableSideOf(record, tableSideToMove);
  if (!FileSideIsRegistered(record, tableSide)) return 0;
  // Each side to move has its routine; a symmetric record's Black routine indexes into the
  // one shared file.
  const EndgameRecord& entry = EndgameTable[record];
  TbIndexRoutine routine = tableSideToMove == 0 ? entry.indexWhite : entry.indexBlack;
  if (!routine) return 0;
  const uint64_t index = routine(white, black, ep, flip);
  if (index >= IndexCountOf(record, tableSide)) return 0;
  int32_t raw = 0;
  if (!ReadTableValue(record, tableSide, index, &raw)) return 0;
  *result = ResultOfRaw(raw);
  return 1;
}

int ProbeTablebaseList(const int32_t* counts, const int32_t* white, const int32_t* black, int32_t side,
                       int32_t epSquare, int32_t* result) {
  if (!counts || !white || !black || !result || (side != 0 && side != 1)) return 0;
  EnterTbReading();
  const int found = ProbeRegistered(counts, white, black, side, epSquare, result);
  LeaveTbReading();
  return found;
}

int ProbeTablebaseResult(Position* pos, PlyState* ps, int32_t* result) {
  int32_t counts[10] = {}, squares[2][TbSquareListSize] = {};
  for (int color = 0; color < 2; ++color) {
    const uint8_t* list = pos->pieceList[color];
    squares[color][0] = list[0] - 1;
    for (int entry = 1; entry < PieceListSize && list[entry]; ++entry) {
      if (list[entry] == CapturedMark) continue;
      int code = pos->board[list[entry]];
      static const int KindOfCode[8] = {0, 0, TbPawn, TbKnight, 0, TbBishop, TbRook, TbQueen};
      int kind = KindOfCode[code & 7];
      if (kind == 0) return 0;
      int32_t& count = counts[color * 5 + kind - 1];
      if (count == 4) return 0;
      squares[color][4 * kind + count++] = list[entry] - 1;
    }
  }
  const int epField = int(ps->flags & EnPassantMask);
  if (!ProbeTablebaseList(counts, squares[0], squares[1], ps->side, epField ? epField - 1 : 0, result)) return 0;
  // A one-byte table has no code of its own for "checkmated": the board decides it.
  if ((ps->flags & InCheckFlag) && CountLegalMoves(pos, ps) == 0) *result = CheckmatedResult;
  return 1;
}

static int32_t WidenByte(int8_t b) {
  if (b == 0) return 0;
  if (b == 127) return NoTableValue;
  if (b == -127) return -32640;
  if (b == -128) return 32640;
  return b > 0 ? b + 32640 : b - 32640;
}

static int32_t DecodeEntry(const uint8_t* entry, int entrySize) {
  if (entrySize == 1) return WidenByte(int8_t(entry[0]));
  return int16_t(uint16_t(entry[0] | entry[1] << 8));
}

int ReadTableValue(int record, int tableSide, uint64_t index, int32_t* raw) {
  if (record < 1 || record >= EndgameRecordCount || tableSide < 0 || tableSide > 1) return 0;
  if (index >= IndexCountOf(record, tableSide) || !FileSideIsRegistered(record, tableSide)) return 0;
  const int size = RegisteredEntrySize(record, tableSide);
  uint8_t entry[2];
  // Through the block cache: 8192 one-byte or 4096 two-byte entries a block.
  const int found =
      size == 1 ? ReadCachedBytes(record, tableSide, uint32_t(index >> 13), uint32_t(index & 8191), entry, 1)
                : ReadCachedBytes(record, tableSide, uint32_t(index >> 12), uint32_t(index & 4095) * 2, entry, 2);
  if (found) *raw = DecodeEntry(entry, size);
  return found;
}
