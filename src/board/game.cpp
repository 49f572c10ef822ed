/*
 * Keeps the game between commands: the root board and its state, an entry and key history that
 * ApplyGameMove extends, and the game's castling layout. SetGameRoot starts each game, allocating
 * the histories when absent. Parsing and listing moves rebuild a scratch position from the root
 * board and current entry, generate its moves and test each by making and unmaking it;
 * LoadRootIntoPosition and SetupRootPly give a search its root ply from the same state.
 */
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include "board/game.h"
#include "board/geometry.h"
#include "board/position.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "board/movegen.h"
#include "base/engine_values.h"
#include "board/legality.h"
#include "board/castling.h"
#include "board/piece_values.h"

// Square 0 holds -1, outside every piece code; SetGameRoot writes it again.
int8_t RootBoard[65] = {-1};
RootState RootStateNow;
GameEntry* GameHistory;
int GameLength;
uint32_t* KeyHistory;
uint32_t* KeyHistoryTop;

namespace {

constexpr int HistoryStep = 200;
int GameCapacity;  // GameHistory has room for GameCapacity + 1 entries, KeyHistory for + 103 keys

// The legality test of game moves builds the game position here.
Position ScratchPosition;

// Grows both arrays by one step; on failure both stay as they were.
bool GrowGameHistory() {
  int capacity = GameCapacity + HistoryStep;
  auto* entries = static_cast<GameEntry*>(std::realloc(GameHistory, sizeof(GameEntry) * (capacity + 1)));
  if (entries == nullptr) return false;
  GameHistory = entries;
  std::memset(entries + GameCapacity + 1, 0, sizeof(GameEntry) * HistoryStep);
  // The key top is kept as an offset because realloc may move the array.
  std::ptrdiff_t top = KeyHistoryTop - KeyHistory;
  auto* keys = static_cast<uint32_t*>(std::realloc(KeyHistory, sizeof(uint32_t) * (capacity + 103)));
  if (keys == nullptr) return false;  // the entry array is only larger; the capacity stays
  KeyHistory = keys;
  KeyHistoryTop = keys + top;
  std::memset(keys + GameCapacity + 103, 0, sizeof(uint32_t) * HistoryStep);
  GameCapacity = capacity;
  return true;
}

}  // namespace

int AllocateGameHistory() {
  FreeGameHistory();
  GameHistory = static_cast<GameEntry*>(std::calloc(HistoryStep + 1, sizeof(GameEntry)));
  KeyHistory = static_cast<uint32_t*>(std::calloc(HistoryStep + 103, sizeof(uint32_t)));
  if (GameHistory == nullptr || KeyHistory == nullptr) {
    FreeGameHistory();
    return 0;
  }
  GameCapacity = HistoryStep;
  KeyHistoryTop = KeyHistory + 3;
  GameLength = 0;
  return 1;
}

void FreeGameHistory() {
  std::free(GameHistory);
  std::free(KeyHistory);
  GameHistory = nullptr;
  KeyHistory = nullptr;
  KeyHistoryTop = nullptr;
  GameCapacity = 0;
  GameLength = 0;
}

void SetGameRoot(const int8_t board[65], const RootState& state) {
  for (int sq = 1; sq <= 64; sq++) RootBoard[sq] = board[sq];
  RootBoard[0] = -1;
  RootStateNow = state;
  // The layout is built before the history check, so board, state and castling are replaced even
  // when allocation fails.
  BuildCastlingLayout(&GameCastling, RootBoard, RootStateNow);
  if (GameHistory == nullptr && !AllocateGameHistory()) return;
  GameLength = 0;
  GameHistory[0].side = uint8_t(RootStateNow.side & 1);
  GameHistory[0].flags = uint16_t(RootStateNow.flags & (EnPassantMask | AllCastling));
  GameHistory[0].move = 0;
  uint32_t key1, key2;
  ComputeKeys(RootBoard, &key1, &key2);
  // Only key 2 is stored, after three zero words.
  KeyHistory[0] = KeyHistory[1] = KeyHistory[2] = 0;
  KeyHistory[3] = key2;
  KeyHistoryTop = KeyHistory + 3;
}

int ApplyGameMove(Move move) {
  const int from = MoveFrom(move), to = MoveTo(move);
  if (GameHistory == nullptr || from < 1 || from > 64 || to < 1 || to > 64) return 0;
  // Growth is tried once two entries of room remain: with capacity 200, when GameLength reaches
  // 198.
  if (GameLength + 1 >= GameCapacity - 1 && !GrowGameHistory()) return 0;
  const GameEntry* previous = &GameHistory[GameLength];
  const int mover = MovePiece(move);
  const int side = PieceSide(mover);

  RootBoard[from] = 0;
  RootBoard[to] = int8_t(MovePromotion(move) ? MovePromotion(move) : mover);
  // The captured pawn stands on the square PawnAhead gives for the opponent from `to`.
  if (move & MoveEnPassant) RootBoard[PawnAhead[side ^ 1][to]] = 0;
  if (move & MoveCastle) {
    // The rook is lifted first: in Chess960 the king may have landed on its square.
    const CastlingWing& wing = GameCastling.wing[side][CastlingWingOf(move)];
    RootBoard[wing.rookFrom] = 0;
    RootBoard[to] = int8_t(mover);
    RootBoard[wing.rookTo] = int8_t(WRook + side * BlackBit);
  }
  uint32_t key1, key2;
  ComputeKeys(RootBoard, &key1, &key2);
  *++KeyHistoryTop = key2;

  // Example, standard layout: a1a3 drops White's queen-side right through kept[a1], a capture onto
  // h8 drops Black's king-side one, and a move from e1 drops both of White's; the previous
  // en-passant square is never carried over.
  const uint32_t rights = previous->flags & AllCastling & GameCastling.kept[from] & GameCastling.kept[to];
  int nextSide = previous->side ^ 1;
  uint32_t flags = rights;
  // Only a double step sets a new en-passant square: PawnAhead for the side now to move from `to`.
  if (move & MoveDoubleStep) flags |= PawnAhead[nextSide][to];

  GameEntry* entry = &GameHistory[++GameLength];
  entry->side = uint8_t(nextSide);
  entry->flags = uint16_t(flags);
  entry->move = move;
  RootStateNow.side = nextSide;
  RootStateNow.flags = flags;
  return 1;
}

// The game position set up on the scratch position with all its moves generated; null when
// the game position is not playable.
static PlyState* GenerateGameMoves() {
  // Side and flags come from the current history entry when a history exists; the castling rook
  // squares stay those of the set-up state.
  RootState state = RootStateNow;
  if (GameHistory != nullptr) {
    state.side = GameHistory[GameLength].side;
    state.flags = GameHistory[GameLength].flags;
  }
  if (!IsPlayablePosition(RootBoard, &state)) return nullptr;
  Position* pos = &ScratchPosition;
  std::memcpy(pos->board, RootBoard, sizeof pos->board);
  pos->castling = GameCastling;
  BuildPieceLists(pos);
  BuildAttackTables(pos);
  // Clearing keyPtr makes SetupRootPly restart the key buffer for this position.
  pos->keyPtr = nullptr;
  PlyState* root = SetupRootPly(pos, state.side, state.flags);
  GenerateMoves(pos, root, GenAll, 1);
  return root;
}

static bool IsLegalAtRoot(PlyState* root, Move move) {
  // A null result from MakeMove counts as illegal and leaves nothing to unmake; any other result
  // is undone at once, so the scratch position stays as generated.
  root->move = move;
  if (MakeMove(&ScratchPosition, root) == nullptr) return false;
  UnmakeMove(&ScratchPosition, root);
  return true;
}

// The castling a text names in the notation in force, 0 for none; a castling step in the
// other notation gives MoveNull, which matches no move. A king stepping where its castling
// rook stood once is a plain move.
static Move CastlingOfText(Move parsed, int side) {
  // Standard layout, Chess960 notation off: e1g1 parsed with MoveCastle reaches the wing's target
  // g1 and becomes White's king-side castling; with the notation on only e1h1 onto the rook on h1
  // does, and e1g1 ends as MoveNull.
  const int from = MoveFrom(parsed), to = MoveTo(parsed);
  for (int wingIndex = 0; wingIndex < 2; wingIndex++) {
    const CastlingWing& wing = GameCastling.wing[side][wingIndex];
    if (wing.move == 0 || from != MoveFrom(wing.move)) continue;
    const bool kingTakesRook = Chess960Notation || !IsStandardCastling(wing, wingIndex);
    if (kingTakesRook ? to == wing.rookFrom && RootBoard[to] == WRook + side * BlackBit
                      : (parsed & MoveCastle) && to == MoveTo(wing.move))
      return wing.move;
  }
  // No wing matched: a word marked as castling is refused, any other king move stays as parsed.
  return (parsed & MoveCastle) ? MoveNull : 0;
}

Move ParseLegalGameMove(const char* text) {
  PlyState* root = GenerateGameMoves();
  if (root == nullptr) return 0;
  Move parsed = ParseMoveText(RootBoard, text, root->side);
  if (parsed == 0) return 0;
  if (PieceKind(MovePiece(parsed)) == WKing) {
    const Move castling = CastlingOfText(parsed, root->side);
    if (castling == MoveNull) return 0;
    if (castling) parsed = castling;
  }
  // Mover and captured fields are not compared; the generator's word supplies them.
  const Move matched = MoveFromMask | MoveToMask | MovePromoMask | MoveCastle;
  for (MoveEntry* list : {root->tacticalBase, root->quietBase}) {
    for (MoveEntry* entry = list; entry->score != MoveListEnd; entry++) {
      if ((entry->move & matched) != (parsed & matched)) continue;
      // The first generated match decides: it is returned when legal, else the text is refused
      // without looking further.
      return IsLegalAtRoot(root, entry->move) ? entry->move : 0;
    }
  }
  return 0;
}

int ListLegalGameMoves(Move* moves, int capacity) {
  PlyState* root = GenerateGameMoves();
  if (root == nullptr) return 0;
  int count = 0;
  // Tactical moves come before quiet ones; once capacity moves are written the scan stops, so a
  // short array gets the first legal ones only.
  for (MoveEntry* list : {root->tacticalBase, root->quietBase})
    for (MoveEntry* entry = list; entry->score != MoveListEnd && count < capacity; entry++)
      if (IsLegalAtRoot(root, entry->move)) moves[count++] = entry->move;
  return count;
}

void LoadRootIntoPosition(Position* pos) {
  std::memcpy(pos->board, RootBoard, sizeof pos->board);
  pos->castling = GameCastling;
  BuildPieceLists(pos);
  BuildAttackTables(pos);
  pos->keyPtr = nullptr;
  RootState state = RootStateNow;
  if (GameHistory != nullptr) {
    state.side = GameHistory[GameLength].side;
    state.flags = GameHistory[GameLength].flags;
  }
  SetupRootPly(pos, state.side, state.flags);
}

namespace {

// Rights that the position's layout does not back: the layout with the rooks in the corners
// is taken instead, and rights that still have no rook are dropped.
uint32_t FitCastling(Position* pos, uint32_t flags) {
  if (CastlingRightsFit(pos, flags)) return flags;
  // The state names no rook squares, so CastlingRookSquare takes the corners; its side field is
  // not read.
  BuildCastlingLayout(&pos->castling, pos->board, RootState{White, flags, {}});
  for (int owner = White; owner <= Black; owner++)
    for (int wing = 0; wing < 2; wing++)
      if (pos->castling.wing[owner][wing].move == 0) flags &= ~CastleRight[owner][wing];
  return flags;
}

}  // namespace

PlyState* SetupRootPly(Position* pos, int side, uint32_t flags) {
  side &= 1;
  flags = FitCastling(pos, flags);
  for (int i = 0; i < PlyStackSize; i++) {
    PlyState* entry = &pos->plies[i];
    // Entries alternate sides from the root: with Black to move entry 0 is Black, entry 1 White.
    entry->side = int8_t(side ^ (i & 1));
    entry->ply = uint8_t(i);
    entry->move = 0;
    entry->bestMove = 0;
    entry->hashMove1 = 0;
    entry->hashMove2 = 0;
    entry->triedHashMove2 = 0;
  }
  PlyState* root = &pos->plies[0];
  int ownKing = pos->pieceList[side][0];
  // pieceList[side][0] is read as the king's square; any attacker of it in the opponent's table
  // means check.
  bool inCheck = pos->attacks[side ^ 1].cell[ownKing].count != 0;
  root->flags = (flags & (EnPassantMask | AllCastling)) | (inCheck ? InCheckFlag : 0);
  ComputeKeys(pos->board, &root->key1, &root->key2);
  ComputePawnKeys(pos->board, &root->pawnKey1, &root->pawnKey2);

  int material[2] = {0, 0}, phase[2] = {0, 0}, pst[2] = {0, 0};
  uint32_t signature[2] = {0, 0};
  int men = 0;
  for (int sq = 1; sq <= 64; sq++) {
    int code = pos->board[sq];
    if (code <= 0) continue;
    int owner = PieceSide(code);
    men++;
    if (PieceKind(code) != WKing) material[owner] += PieceValue[code];
    phase[owner] += PhaseWeight[code];
    signature[owner] += PieceSignatureWeight(code, sq);
    pst[owner] += PieceSquareTable[code][sq];
  }
  for (int s = 0; s < 2; s++) {
    root->material[s] = material[s];
    root->phaseCount[s] = uint8_t(phase[s]);
    root->signature[s] = signature[s];
    root->checkCount[s] = 0;
  }
  root->checkCount[side] = inCheck ? 1 : 0;
  root->menCount = uint8_t(men);
  root->capturedKinds = 0;
  // Example: piece-square sums 120 for White and 80 for Black give 40 with White to move, -40 with
  // Black.
  root->pstSum = pst[side] - pst[side ^ 1];

  root->quietBase = root->quietCursor = pos->quietStack;
  root->tacticalBase = root->tacticalCursor = pos->tacticalStack;
  root->listsMade = 0;
  root->moveStage = 0;
  root->moveTotal = 0;
  root->legalCount = 0;
  root->attackFlag = 0;

  // A key buffer already in use is kept, and irreversible points at its current end.
  if (pos->keyPtr == nullptr) {
    pos->keyPtr = pos->keyBuffer;
    pos->keyBuffer[0] = root->key2;
  }
  root->irreversible = pos->keyPtr;
  return root;
}
