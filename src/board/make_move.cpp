/*
 * Plays and takes back moves on a Position while keeping its derived records in step. These are
 * the board, the per-side piece lists with CapturedMark holes and an undo stack of captured
 * entries, the promotion slots and the per-side attack tables; the next PlyState gets the keys,
 * material, phase, signatures and piece-square sum. MakeMove fills ps + 1 and returns it, or
 * returns nullptr with the position as it was; UnmakeMove later takes the same ps, in last-made,
 * first-unmade order. Every move kind is built from CoreMake and CoreUnmake, and unmake runs the
 * same steps in reverse. PositionIsOk rebuilds the records from the board for the assertions.
 */
#include "board/make_move.h"

#include <algorithm>
#include <cstring>

#include "board/attack_update.h"
#include "base/invariant.h"
#include "board/position.h"
#include "base/engine_values.h"
#include "board/piece_values.h"

namespace {

// Toggles one piece on one square in next's keys, and pawns also in the pawn keys. Toggling the
// same piece and square twice cancels, so en passant's stop on the capture square leaves no trace.
// ps keeps its own keys, so unmake has none to restore.
inline void XorPiece(PlyState* next, int code, int sq) {
  next->key1 ^= ZobristKey1[code][sq];
  next->key2 ^= ZobristKey2[code][sq];
  if (IsPawnCode(code)) {
    next->pawnKey1 ^= ZobristKey1[code][sq];
    next->pawnKey2 ^= ZobristKey2[code][sq];
  }
}

// Moves one piece, capturing on `to` when `captured` is set; returns how many enemy pieces
// attack the mover's king afterwards.
inline int CoreMake(Position* pos, PlyState* next, int from, int to, int mover, int captured, int promotion) {
  // The mover's attacks come off while the board still shows it on from, and the captured piece's
  // while it still stands on to. ExtendThrough then runs with from still occupied, and only after
  // that does the board change.
  int8_t* board = pos->board;
  int side = PieceSide(mover);
  AttackTable* own = &pos->attacks[side];
  RemoveAttacks(board, own, from, mover);
  XorPiece(next, mover, from);
  if (captured) {
    RemoveAttacks(board, &pos->attacks[PieceSide(captured)], to, captured);
    pos->pieceCount[captured]--;
    XorPiece(next, captured, to);
  }
  ExtendThrough(pos, from);
  if (captured) {
    int capturedSide = PieceSide(captured);
    int entry = pos->entryOf[to];
    // Packs the captured side into bit 5 and its list entry into bits 0-4; black (1) with entry 3
    // gives 35. CoreUnmake pops this with >> 5 and & 31. Marking the entry CapturedMark, instead
    // of removing it, leaves every other entry's index unchanged.
    pos->undoStack[pos->undoTop++] = uint8_t(capturedSide << 5 | entry);
    pos->pieceList[capturedSide][entry] = CapturedMark;
  }
  int entry = pos->entryOf[from];
  // The mover keeps its list entry. entryOf[to] is overwritten here, which is why the captured
  // entry went to the undo stack first.
  pos->entryOf[to] = uint8_t(entry);
  pos->pieceList[side][entry] = uint8_t(to);
  board[from] = 0;
  int placed = mover;
  if (promotion) {
    pos->pieceCount[mover]--;
    pos->pieceCount[promotion]++;
    PieceSlots* slots = &pos->slots[promotion];
    // Appends the entry and rewrites the 0 terminator after it; MakeMove has already refused a
    // promotion into full slots.
    slots->entry[slots->count++] = uint8_t(entry);
    slots->entry[slots->count] = 0;
    placed = promotion;
  }
  board[to] = int8_t(placed);
  AddAttacks(board, own, to, placed);
  XorPiece(next, placed, to);
  // On a capture, to was occupied before and after the move, so CutThrough is skipped; CoreUnmake
  // mirrors this with ExtendThrough.
  if (!captured) CutThrough(pos, to);
  // Entry 0 of a piece list is the king, already on to when the king itself moved. A nonzero count
  // means the mover's own king is attacked.
  return pos->attacks[side ^ 1].cell[pos->pieceList[side][0]].count;
}

inline void CoreUnmake(Position* pos, int from, int to, int mover, int captured, int promotion) {
  int8_t* board = pos->board;
  int side = PieceSide(mover);
  AttackTable* own = &pos->attacks[side];
  int placed = promotion ? promotion : mover;
  RemoveAttacks(board, own, to, placed);
  if (captured) AddAttacks(board, &pos->attacks[PieceSide(captured)], to, captured);
  else ExtendThrough(pos, to);
  // entryOf[to] still holds the mover's entry; it must be read before the captured piece's entry
  // is put back there.
  int entry = pos->entryOf[to];
  pos->entryOf[from] = uint8_t(entry);
  pos->pieceList[side][entry] = uint8_t(from);
  board[to] = int8_t(captured);
  if (promotion) {
    PieceSlots* slots = &pos->slots[promotion];
    // Pops the last slot entry. That is the one this promotion pushed, because moves are unmade in
    // reverse order.
    slots->entry[--slots->count] = 0;
    pos->pieceCount[promotion]--;
    pos->pieceCount[mover]++;
  }
  board[from] = int8_t(mover);
  if (captured) {
    int undo = pos->undoStack[--pos->undoTop];
    int capturedEntry = undo & 31;
    pos->pieceList[undo >> 5][capturedEntry] = uint8_t(to);
    pos->entryOf[to] = uint8_t(capturedEntry);
    pos->pieceCount[captured]++;
  }
  AddAttacks(board, own, from, mover);
  CutThrough(pos, from);
}

// Takes the castling rook off its square (keys are the caller's).
inline void LiftRook(Position* pos, int sq, int rook) {
  RemoveAttacks(pos->board, &pos->attacks[PieceSide(rook)], sq, rook);
  pos->board[sq] = 0;
  ExtendThrough(pos, sq);
}

// Puts the castling rook on a square, keeping its piece-list entry.
inline void PlaceRook(Position* pos, int sq, int rook, int entry) {
  // Sets the board and cuts lines through the square before adding the rook's own attacks, the
  // reverse of LiftRook's order.
  const int side = PieceSide(rook);
  pos->board[sq] = int8_t(rook);
  pos->entryOf[sq] = uint8_t(entry);
  pos->pieceList[side][entry] = uint8_t(sq);
  CutThrough(pos, sq);
  AddAttacks(pos->board, &pos->attacks[side], sq, rook);
}

// Pushes next's key 2 onto the key history, which UnmakeMove pops. The next ply's move lists begin
// at ps's cursors, so child lists stack above the parent's in one buffer. This runs only on
// success, so a refused move leaves keyPtr untouched.
inline void StartNextLists(Position* pos, PlyState* ps, PlyState* next) {
  ++pos->keyPtr;
  *pos->keyPtr = next->key2;
  next->quietBase = next->quietCursor = ps->quietCursor;
  next->tacticalBase = next->tacticalCursor = ps->tacticalCursor;
  next->listsMade = 0;
  next->moveStage = 0;
  next->triedHashMove2 = 0;
  next->attackFlag = 0;
}

}  // namespace

// The wing is open when it exists, king and rook stand on their home squares, every square of
// wing.empty is vacant, and the enemy attacks no square of wing.safe. An enemy rook or queen on a
// nonzero wing.shield also closes it. Castling rights are not read here.
bool CastlingIsOpen(const Position* pos, int side, int wingIndex) {
  const CastlingWing& wing = pos->castling.wing[side][wingIndex];
  const int8_t* board = pos->board;
  const int rook = WRook + side * BlackBit;
  if (wing.move == 0 || board[wing.rookFrom] != rook || board[MoveFrom(wing.move)] != WKing + side * BlackBit)
    return false;
  for (const uint8_t* s = wing.empty; *s; s++)
    if (board[*s]) return false;
  const AttackCell* enemy = pos->attacks[side ^ 1].cell;
  for (const uint8_t* s = wing.safe; *s; s++)
    if (enemy[*s].count) return false;
  if (wing.shield) {
    const int guard = board[wing.shield];
    if (guard > 0 && PieceSide(guard) != side && (PieceKind(guard) == WRook || PieceKind(guard) == WQueen))
      return false;
  }
  return true;
}

PlyState* MakeMove(Position* pos, PlyState* ps) {
  KESTRANE_ASSERT(ps >= pos->plies && ps < pos->plies + PlyStackSize - 1);  // room for the next ply
  KESTRANE_ASSERT((ps->move & MoveNull) || (MoveFrom(ps->move) >= 1 && MoveFrom(ps->move) <= 64 &&
                                            MoveTo(ps->move) >= 1 && MoveTo(ps->move) <= 64));
  PlyState* next = ps + 1;
  const Move move = ps->move;
  next->key1 = ps->key1;
  next->key2 = ps->key2;
  next->pawnKey1 = ps->pawnKey1;
  next->pawnKey2 = ps->pawnKey2;
  next->menCount = ps->menCount;
  next->signature[0] = ps->signature[0];
  next->signature[1] = ps->signature[1];
  next->checkCount[0] = ps->checkCount[0];
  next->checkCount[1] = ps->checkCount[1];
  next->capturedKinds = ps->capturedKinds;
  // Counters the next ply fills itself start at 0.
  next->moveTotal = 0;
  next->legalCount = 0;

  // A null move moves no piece. Only castling rights survive, so en passant and the check flag
  // drop, and the piece-square sum flips sign as on the normal path.
  if (move & MoveNull) {
    next->flags = ps->flags & AllCastling;
    next->material[0] = ps->material[0];
    next->material[1] = ps->material[1];
    next->phaseCount[0] = ps->phaseCount[0];
    next->phaseCount[1] = ps->phaseCount[1];
    next->pstSum = -ps->pstSum;
    StartNextLists(pos, ps, next);
    // A null move also starts a new irreversible point at its own key entry.
    next->irreversible = pos->keyPtr;
    return next;
  }

  const int from = MoveFrom(move), to = MoveTo(move);
  const int mover = MovePiece(move), captured = MoveCaptured(move), promotion = MovePromotion(move);
  const int side = PieceSide(mover), opponent = side ^ 1;
  const int placed = promotion ? promotion : mover;
  // The mover's piece-square change, using the promoted piece on to. Castling and captures add
  // their own terms below.
  int pst = ps->pstSum - PieceSquareTable[mover][from] + PieceSquareTable[placed][to];
  int captureSquare = to;

  // Refused before anything is touched, so there is nothing to undo.
  if (promotion && pos->slots[promotion].count >= MaxSlotPieces) return nullptr;  // no room in its slots
  if ((move & (MoveEnPassant | MoveCastle)) == 0) {
    // A nonzero result means the mover's king is attacked, so the move is undone at once and
    // refused. keyPtr was never pushed, so the caller must not unmake it.
    if (CoreMake(pos, next, from, to, mover, captured, promotion)) {
      CoreUnmake(pos, from, to, mover, captured, promotion);
      return nullptr;
    }
  } else if (move & MoveEnPassant) {
    // Example: a white pawn on e5 (37) takes en passant onto d6 (44); the pawn taken stands on
    // PawnAhead[Black][44], which is d5 (36). The pawn first captures on d5 and then steps to d6.
    // Only the second step's check count decides legality.
    captureSquare = PawnAhead[opponent][to];
    CoreMake(pos, next, from, captureSquare, mover, captured, 0);
    if (CoreMake(pos, next, captureSquare, to, mover, 0, 0)) {
      CoreUnmake(pos, captureSquare, to, mover, 0, 0);
      CoreUnmake(pos, from, captureSquare, mover, captured, 0);
      return nullptr;
    }
  } else {
    const CastlingWing& wing = pos->castling.wing[side][CastlingWingOf(move)];
    // A castling move that is not this wing's recorded move, or whose wing is not open, is refused
    // with nothing changed.
    if (move != wing.move || !CastlingIsOpen(pos, side, CastlingWingOf(move))) return nullptr;
    const int rook = WRook + side * BlackBit;
    if (to != wing.rookFrom && wing.rookTo != from) {
      // King, then rook: the order the attack lists of the standard castling were always kept in.
      CoreMake(pos, next, from, to, mover, 0, 0);
      CoreMake(pos, next, wing.rookFrom, wing.rookTo, rook, 0, 0);
    } else {
      // In Chess960 the king may land on the rook's square or the rook on the king's: the
      // rook is lifted first.
      const int rookEntry = pos->entryOf[wing.rookFrom];
      // rookEntry is read before the king moves, because a king landing on rookFrom overwrites
      // entryOf there. LiftRook and PlaceRook leave the keys alone, so the rook is toggled out and
      // in right after each of them.
      LiftRook(pos, wing.rookFrom, rook);
      XorPiece(next, rook, wing.rookFrom);
      CoreMake(pos, next, from, to, mover, 0, 0);
      PlaceRook(pos, wing.rookTo, rook, rookEntry);
      XorPiece(next, rook, wing.rookTo);
    }
    pst += PieceSquareTable[rook][wing.rookTo] - PieceSquareTable[rook][wing.rookFrom];
  }

  // Rights survive only if pos->castling.kept allows them for both the from and to squares. The
  // en-passant bits always drop here.
  uint32_t flags = ps->flags & AllCastling & pos->castling.kept[from] & pos->castling.kept[to];
  // The check flag and check count come from the mover's own attack table on the opponent's king.
  if (pos->attacks[side].cell[pos->pieceList[opponent][0]].count) {
    flags |= InCheckFlag;
    next->checkCount[opponent]++;
  }
  // The en-passant square is the one passed over: e2-e4 (to 29) gives PawnAhead[Black][29], which
  // is e3 (21).
  if (move & MoveDoubleStep) flags |= PawnAhead[opponent][to];
  next->flags = flags;

  next->material[side] = ps->material[side];
  next->material[opponent] = ps->material[opponent] - PieceValue[captured];
  next->phaseCount[side] = ps->phaseCount[side];
  next->phaseCount[opponent] = uint8_t(ps->phaseCount[opponent] - PhaseWeight[captured]);
  // A promotion swaps the pawn's value for the new piece's and adds the new piece's phase weight
  // and signature weight.
  if (promotion) {
    next->material[side] += PieceValue[promotion] - PieceValue[WPawn];
    next->phaseCount[side] = uint8_t(next->phaseCount[side] + PhaseWeight[promotion]);
    next->signature[side] += PieceSignatureWeight(promotion, to) - 1;
  }
  // Uses captureSquare, so en passant scores the pawn on the square where it stood.
  if (captured) {
    pst += PieceSquareTable[captured][captureSquare];
    next->menCount--;
    next->signature[opponent] -= PieceSignatureWeight(captured, captureSquare);
    next->capturedKinds |= CapturedKindBit[captured];
  }
  // Stored negated for the side to move next, as on the null-move path.
  next->pstSum = -pst;

  StartNextLists(pos, ps, next);
  // Quiet non-pawn moves keep the parent's irreversible point; every other move points at its own
  // new key entry.
  next->irreversible = IsQuietNonPawnMove(move) ? ps->irreversible : pos->keyPtr;
  KESTRANE_ASSERT(PositionIsOk(pos, next));
  return next;
}

void UnmakeMove(Position* pos, PlyState* ps) {
  // Popped first for every move, null moves included, since both MakeMove paths pushed one key.
  // Keys, flags and material need no restoring because they live only in ps + 1.
  --pos->keyPtr;
  const Move move = ps->move;
  if (move & MoveNull) return;
  const int from = MoveFrom(move), to = MoveTo(move);
  const int mover = MovePiece(move), captured = MoveCaptured(move), promotion = MovePromotion(move);
  if ((move & (MoveEnPassant | MoveCastle)) == 0) {
    CoreUnmake(pos, from, to, mover, captured, promotion);
  } else if (move & MoveEnPassant) {
    // Runs the two en-passant steps in reverse: d6 back to d5, then the capture on d5 undone back
    // to e5.
    const int captureSquare = PawnAhead[PieceSide(mover) ^ 1][to];
    CoreUnmake(pos, captureSquare, to, mover, 0, 0);
    CoreUnmake(pos, from, captureSquare, mover, captured, 0);
  } else {
    const int side = PieceSide(mover);
    const CastlingWing& wing = pos->castling.wing[side][CastlingWingOf(move)];
    const int rook = WRook + side * BlackBit;
    // Runs castling in reverse of MakeMove: the rook is unmade before the king, or, where the
    // squares overlap, the rook is lifted from rookTo, the king goes back, and the rook returns to
    // rookFrom with its saved entry.
    if (to != wing.rookFrom && wing.rookTo != from) {
      CoreUnmake(pos, wing.rookFrom, wing.rookTo, rook, 0, 0);
      CoreUnmake(pos, from, to, mover, 0, 0);
    } else {
      const int rookEntry = pos->entryOf[wing.rookTo];
      LiftRook(pos, wing.rookTo, rook);
      CoreUnmake(pos, from, to, mover, 0, 0);
      PlaceRook(pos, wing.rookFrom, rook, rookEntry);
    }
  }
  KESTRANE_ASSERT(PositionIsOk(pos, ps));
}

// The attack tables derived from the board and the piece lists.
void BuildAttackTables(Position* pos) {
  // Builds both tables from scratch. Entry 0, the king, is added first, then the list up to its 0
  // terminator, skipping CapturedMark holes.
  std::memset(pos->attacks, 0, sizeof pos->attacks);
  for (int side = 0; side < 2; side++) {
    const uint8_t* list = pos->pieceList[side];
    if (list[0] != 0) AddAttacks(pos->board, &pos->attacks[side], list[0], pos->board[list[0]]);
    for (int index = 1; list[index] != 0; index++)
      if (list[index] != CapturedMark)
        AddAttacks(pos->board, &pos->attacks[side], list[index], pos->board[list[index]]);
  }
}

namespace {

// Checks the piece lists against the board in both directions. Each listed square holds a piece of
// that side whose entryOf points back, only entry 0 is a king, and no square is listed twice
// across both sides. Each board piece must be listed, and pieceCount must match the board.
bool ListsAreOk(const Position* pos) {
  int seen[65] = {};
  for (int side = 0; side < 2; side++) {
    const uint8_t* list = pos->pieceList[side];
    int index = 0;
    // Entry 0 is examined even when it is 0, so a missing king fails the range test.
    for (; index < PieceListSize && (index == 0 || list[index] != 0); index++) {
      int sq = list[index];
      if (sq == CapturedMark && index > 0) continue;
      if (sq < 1 || sq > 64 || seen[sq]) return false;
      int code = pos->board[sq];
      if (!IsValidPieceCode(code) || PieceSide(code) != side || pos->entryOf[sq] != index) return false;
      if ((index == 0) != (PieceKind(code) == WKing)) return false;
      seen[sq] = 1;
    }
    if (index == PieceListSize) return false;  // no terminator
  }
  int count[16] = {};
  for (int sq = 1; sq <= 64; sq++) {
    int code = pos->board[sq];
    if (code == 0) continue;
    if (!IsValidPieceCode(code) || !seen[sq]) return false;
    count[code]++;
  }
  // Square 0 of the board must hold the -1 sentinel.
  if (pos->board[0] != -1) return false;
  for (int code = 0; code < 16; code++)
    if (pos->pieceCount[code] != count[code]) return false;

  // Slots: every live piece of a slot code listed once, entries of captured pieces allowed.
  for (int code = 0; code < 16; code++) {
    // Only non-king, non-pawn valid codes may have slots; every other code must have an empty slot
    // list.
    bool slotCode = IsValidPieceCode(code) && PieceKind(code) != WKing && !IsPawnCode(code);
    const PieceSlots* slots = &pos->slots[code];
    if (!slotCode) {
      if (slots->count != 0) return false;
      continue;
    }
    if (slots->count > MaxSlotPieces || slots->entry[slots->count] != 0) return false;
    int live = 0;
    for (int i = 0; i < slots->count; i++) {
      int index = slots->entry[i];
      // Slot entries must index a piece-list entry past the king and before the list's last
      // position.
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
  // Each captured entry must be marked exactly once, so the number of CapturedMark holes equals
  // the undo stack's depth.
  if (marked != pos->undoTop) return false;
  for (int i = 0; i < pos->undoTop; i++) {
    int undo = pos->undoStack[i];
    if ((undo & 31) >= PieceListSize || pos->pieceList[undo >> 5][undo & 31] != CapturedMark) return false;
  }
  return true;
}

// Rebuilds both attack tables from the lists and compares every cell's count and slider count, and
// its attacker squares in any order.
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
        // With equal counts, distinct entries that are each found once in the rebuild make the two
        // lists the same set, whatever order incremental updates left them in.
        if (std::count(have.from, have.from + have.count, have.from[i]) != 1) return false;
        if (std::count(want.from, want.from + want.count, have.from[i]) != 1) return false;
      }
    }
  }
  return true;
}

// Recomputes from the board everything MakeMove updates incrementally: both key pairs, material,
// phase, men, signatures, the castling rights and the check flag, and compares each with ps.
bool StateIsOk(const Position* pos, const PlyState* ps) {
  uint32_t key1, key2, pawn1, pawn2;
  ComputeKeys(pos->board, &key1, &key2);
  ComputePawnKeys(pos->board, &pawn1, &pawn2);
  if (ps->key1 != key1 || ps->key2 != key2 || ps->pawnKey1 != pawn1 || ps->pawnKey2 != pawn2) return false;
  // A null keyPtr skips the key-history check.
  if (pos->keyPtr != nullptr && *pos->keyPtr != ps->key2) return false;
  int material[2] = {}, phase[2] = {}, men = 0;
  uint32_t signature[2] = {};
  for (int sq = 1; sq <= 64; sq++) {
    int code = pos->board[sq];
    if (code == 0) continue;
    int side = PieceSide(code);
    men++;
    // Kings count toward phase, signature and men, but not toward material.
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
  // The check flag must equal the actual check on the side to move.
  return ((ps->flags & InCheckFlag) != 0) == inCheck;
}

}  // namespace

int PositionIsOk(const Position* pos, const PlyState* ps) {
  // ListsAreOk runs first because the attack rebuild walks the piece lists and indexes the board
  // by their squares.
  return ListsAreOk(pos) && AttackTablesAreOk(pos) && StateIsOk(pos, ps);
}
