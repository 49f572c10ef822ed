/*
 * Turns learning records into and out of their 96-byte little-endian form, prints them as
 * FEN-based text, and decides whether a record read from a file may enter the transposition table.
 * Checking runs from the result fields, through BoardIsSound, to LearnedMoveIsSound. BoardIsSound
 * recomputes the board's keys and caches boards it has already accepted. LearnedMoveIsSound tests
 * the best move against the placement alone. For the root's own record, LearnedReplyIsSound then
 * plays the best move on a private Scratch position and generates moves there to check the reply.
 * SettingsSignature folds the options that affect play into the 32-bit value stored with each
 * record, using a fixed table of mixing words.
 */
#include "search/learning/learning_record.h"

#include <cstdio>
#include <cstring>

#include "board/notation.h"
#include "board/position.h"
#include "board/make_move.h"
#include "board/legality.h"
#include "board/movegen.h"
#include "base/engine_values.h"
#include "board/game.h"

// Writes v least significant byte first, so the file layout does not depend on the host's byte
// order; Get32 reads it back the same way.
static void Put32(uint8_t* at, uint32_t v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
  at[2] = uint8_t(v >> 16);
  at[3] = uint8_t(v >> 24);
}

static uint32_t Get32(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The casts through uint16_t and uint8_t stop sign extension from spilling into the higher fields:
// score -25, depth 9 and an exact bound give 0x0009FFE7, because uint16_t(-25) is 0xFFE7.
uint32_t LearnedEntryWord3(const LearningRecord* record) {
  return uint32_t(uint16_t(record->score)) | uint32_t(uint8_t(record->depth)) << 16 | uint32_t(record->bound) << 24;
}

// Words go at bytes 0, 4, 8, 12, 16, 20 and 28, side and piece count at 24 and 25, the reserved
// word at 26-27 low byte first, and squares 1..64 at bytes 32..95, which fills exactly 96 bytes.
void EncodeLearningRecord(const LearningRecord* record, uint8_t bytes[LearningRecordSize]) {
  Put32(bytes + 0, record->lock);
  Put32(bytes + 4, record->bestMove);
  Put32(bytes + 8, record->secondMove);
  Put32(bytes + 12, LearnedEntryWord3(record));
  Put32(bytes + 16, record->slotKey);
  Put32(bytes + 20, record->signature);
  bytes[24] = record->side;
  bytes[25] = record->pieceCount;
  bytes[26] = uint8_t(record->reserved);
  bytes[27] = uint8_t(record->reserved >> 8);
  Put32(bytes + 28, record->reply);
  for (int sq = 1; sq <= 64; sq++) bytes[31 + sq] = uint8_t(record->board[sq]);
}

// board[0] is not in the bytes, so it is set to 0 here; the signed casts bring back negative
// scores, depths and piece codes.
void DecodeLearningRecord(const uint8_t bytes[LearningRecordSize], LearningRecord* record) {
  record->lock = Get32(bytes + 0);
  record->bestMove = Get32(bytes + 4);
  record->secondMove = Get32(bytes + 8);
  uint32_t word3 = Get32(bytes + 12);
  record->score = int16_t(uint16_t(word3));
  record->depth = int8_t(uint8_t(word3 >> 16));
  record->bound = uint8_t(word3 >> 24);
  record->slotKey = Get32(bytes + 16);
  record->signature = Get32(bytes + 20);
  record->side = bytes[24];
  record->pieceCount = bytes[25];
  record->reserved = uint16_t(bytes[26] | bytes[27] << 8);
  record->reply = Get32(bytes + 28);
  record->board[0] = 0;
  for (int sq = 1; sq <= 64; sq++) record->board[sq] = int8_t(bytes[31 + sq]);
}

// Piece letters by code; '?' marks a byte that is no piece code.
static const char PieceLetters[17] = "?KPN?BRQ?kpn?brq";

// Builds the FEN placement field from rank 8 down, turning runs of empty squares into digits. At
// most 64 characters and 7 slashes are written, so the 80-byte buffer in LearningRecordText holds
// them. Negative codes, and codes of 16 or more, print as '?'.
static int BoardText(const LearningRecord* record, char* out) {
  int n = 0;
  for (int rank = 8; rank >= 1; rank--) {
    int empty = 0;
    for (int file = 1; file <= 8; file++) {
      int code = record->board[SquareOf(file, rank)];
      if (code == 0) {
        empty++;
        continue;
      }
      if (empty) out[n++] = char('0' + empty), empty = 0;
      out[n++] = code > 0 && code < 16 ? PieceLetters[code] : '?';
    }
    if (empty) out[n++] = char('0' + empty);
    if (rank > 1) out[n++] = '/';
  }
  out[n] = 0;
  return n;
}

// Squares outside 1..64 are caught before MoveToText sees the move, and a leading space in
// MoveToText's text is skipped.
static void StoredMoveText(Move move, char* out) {
  int from = MoveFrom(move), to = MoveTo(move);
  if (move == 0) {
    strcpy(out, "-");
  } else if (from < 1 || from > 64 || to < 1 || to > 64) {
    strcpy(out, "?");
  } else {
    char text[16];
    MoveToText(text, move);
    strcpy(out, text[0] == ' ' ? text + 1 : text);
  }
}

static const char* BoundText(uint8_t bound) {
  if (bound == 0) return "exact";
  if (bound == LearnedUpperBound) return "upper";
  if (bound == LearnedLowerBound) return "lower";
  return "?";
}

void LearningRecordText(const LearningRecord* record, char out[LearningTextSize]) {
  char board[80], best[16], reply[16];
  BoardText(record, board);
  StoredMoveText(record->bestMove, best);
  StoredMoveText(record->reply, reply);
  // Any side byte other than 0 or 1 prints as '?'; snprintf cuts the whole line at
  // LearningTextSize bytes.
  const char* side = record->side == 0 ? "w" : record->side == 1 ? "b" : "?";
  snprintf(out, LearningTextSize, "%s %s - - 0 1 best %s reply %s score %d depth %d bound %s signature %08x", board,
           side, best, reply, record->score, record->depth, BoundText(record->bound), unsigned(record->signature));
}

// A position of its own for generating the moves of a record's board, so that checking a
// record never touches the search position.
static Position Scratch;

// Castling rights that the placement allows: king and rook still on their start squares.
static uint32_t PossibleCastling(const int8_t board[65]) {
  uint32_t rights = 0;
  if (board[5] == WKing && board[8] == WRook) rights |= WhiteKingSide;
  if (board[5] == WKing && board[1] == WRook) rights |= WhiteQueenSide;
  if (board[61] == BKing && board[64] == BRook) rights |= BlackKingSide;
  if (board[61] == BKing && board[57] == BRook) rights |= BlackQueenSide;
  return rights;
}

// An en-passant square that the placement allows for `move`: the captured pawn stands
// beside the capturing one and the squares it crossed are empty.
static uint32_t PossibleEnPassant(const int8_t board[65], int side, Move move) {
  if (!(move & MoveEnPassant)) return 0;
  int to = MoveTo(move);
  if (to < 1 || to > 64) return 0;
  int behind = side == White ? to - 8 : to + 8;  // the pawn that double-stepped
  int origin = side == White ? to + 8 : to - 8;  // where it came from
  int pawn = side == White ? BPawn : WPawn;
  // The target must be on the sixth rank for White (the third for Black), with the enemy pawn that
  // double-stepped right behind it and both the target and that pawn's origin square empty; any
  // other layout gives no en-passant square.
  if (RankOf(to) != (side == White ? 6 : 3) || board[behind] != pawn || board[to] || board[origin]) return 0;
  return uint32_t(to);
}

// Sets up the scratch position on `board` with the side to move and flags given.
static PlyState* SetUpScratch(const int8_t board[65], int side, uint32_t flags) {
  // board[0] is zeroed whatever the caller passed; the piece lists and attack tables are rebuilt
  // from the copied board before the root ply is set up.
  memcpy(Scratch.board, board, sizeof Scratch.board);
  Scratch.board[0] = 0;
  BuildPieceLists(&Scratch);
  BuildAttackTables(&Scratch);
  Scratch.keyPtr = nullptr;
  return SetupRootPly(&Scratch, side, flags);
}

// 1 when `move` is among the moves generated for ps (both lists).
static int Generates(PlyState* ps, Move move) {
  // Both the tactical and the quiet lists end at an entry whose score is MoveListEnd; the whole
  // move word must match, flags included.
  GenerateMoves(&Scratch, ps, GenAll, 1);
  for (MoveEntry* e = ps->tacticalBase; e->score != MoveListEnd; e++)
    if (e->move == move) return 1;
  for (MoveEntry* e = ps->quietBase; e->score != MoveListEnd; e++)
    if (e->move == move) return 1;
  return 0;
}

// Rejects zero, any bit outside MoveWordMask, the null-move flag, squares outside 1..64, and a
// move whose from and to squares coincide.
static int SoundMoveWord(Move move) {
  int from = MoveFrom(move), to = MoveTo(move);
  return move != 0 && (move & ~MoveWordMask) == 0 && !(move & MoveNull) && from >= 1 && from <= 64 && to >= 1 &&
         to <= 64 && from != to;
}

int LearningRecordFieldsAreSound(const LearningRecord* record) {
  // A nonzero secondMove or reserved word, a depth outside 1..MaxPly-1, an unknown bound byte or a
  // score more than 300 beyond the mate score in either direction each reject the record.
  if (record->side > 1 || record->secondMove || record->reserved) return 0;
  if (record->depth < 1 || record->depth >= MaxPly) return 0;
  if (record->bound != 0 && record->bound != LearnedUpperBound && record->bound != LearnedLowerBound) return 0;
  return record->score <= MateScore + 300 && record->score >= -MateScore - 300;
}

// Boards already found playable and matching their keys: learning files hold the same
// positions many times.
constexpr int CheckedBoardCount = 4096;
struct CheckedBoard {
  uint32_t slotKey, lock;
  int32_t side;  // -1 for an empty entry
  int8_t board[65];
};
static CheckedBoard CheckedBoards[CheckedBoardCount];
static int CheckedBoardsReady;

static int BoardIsSound(const LearningRecord* record) {
  // The cache is set up on the first call by marking every entry empty with side -1.
  if (!CheckedBoardsReady) {
    for (CheckedBoard& c : CheckedBoards) c.side = -1;
    CheckedBoardsReady = 1;
  }
  // The cache entry is chosen by slotKey modulo 4096. A hit needs the side, both keys and all 64
  // squares to match, so a colliding board is simply checked again.
  CheckedBoard* c = &CheckedBoards[record->slotKey % CheckedBoardCount];
  if (c->side == record->side && c->slotKey == record->slotKey && c->lock == record->lock &&
      memcmp(c->board + 1, record->board + 1, 64) == 0)
    return 1;
  uint32_t key1, key2;
  ComputeKeys(record->board, &key1, &key2);
  if (key1 != record->slotKey || key2 != record->lock) return 0;
  RootState state = {record->side, 0, {}};
  if (!IsPlayablePosition(record->board, &state)) return 0;
  // Only a board whose recomputed keys equal the record's and that IsPlayablePosition accepts is
  // cached, replacing whatever board held that entry.
  c->slotKey = key1;
  c->lock = key2;
  c->side = record->side;
  memcpy(c->board, record->board, sizeof c->board);
  return 1;
}

int LearnedMoveIsSound(const LearningRecord* record) {
  if (!BoardIsSound(record)) return 0;
  Move best = record->bestMove;
  // The moving piece must belong to the side to move.
  if (!SoundMoveWord(best) || PieceSide(MovePiece(best)) != record->side) return 0;
  // The plausibility test follows the piece's geometry and the pawn, castling and
  // promotion rules, so a move that passes it is one the generator makes.
  uint32_t flags = PossibleCastling(record->board) | PossibleEnPassant(record->board, record->side, best);
  return IsMovePlausible(best, record->board, flags);
}

int LearnedReplyIsSound(const LearningRecord* record, uint32_t rootFlags, uint32_t* childKey1, uint32_t* childKey2) {
  Move best = record->bestMove, reply = record->reply;
  // Only the real root's en-passant and castling bits are kept, so the best move is judged under
  // the root's actual rights rather than the rights the placement merely allows.
  uint32_t flags = rootFlags & (EnPassantMask | AllCastling);
  if (!SoundMoveWord(best) || !SoundMoveWord(reply) || !IsMovePlausible(best, record->board, flags)) return 0;
  PlyState* ps = SetUpScratch(record->board, record->side, flags);
  // The best move must also be among the moves generated; a null child from MakeMove rejects the
  // record too.
  if (!Generates(ps, best)) return 0;
  ps->move = best;
  PlyState* child = MakeMove(&Scratch, ps);
  if (!child) return 0;
  child->hashMove1 = child->hashMove2 = child->triedHashMove2 = 0;
  // The child keys are filled in even when the reply fails; LoadRecord uses them only when the
  // result is 1.
  int sound = IsMovePlausible(reply, Scratch.board, child->flags) && Generates(child, reply);
  *childKey1 = child->key1;
  *childKey2 = child->key2;
  UnmakeMove(&Scratch, ps);
  return sound;
}

constexpr int MixWordCount = 1040;
static const char VersionNumber[] = "9";

struct MixWords {
  uint32_t word[MixWordCount];
};

// Fixed random words from a splitmix64 walk; learning files are comparable only between
// builds that share them.
static constexpr MixWords BuildMixWords() {
  MixWords words{};
  uint64_t state = 0x4B657374726E6531ull;
  // Each step adds the splitmix64 increment to the state and scrambles it with the splitmix64
  // finaliser; bits 16..47 of the result become the word. Because the function is constexpr, the
  // table is built at compile time.
  for (int i = 0; i < MixWordCount; i++) {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    words.word[i] = uint32_t((z ^ (z >> 31)) >> 16);
  }
  return words;
}

static constexpr MixWords SignatureWords = BuildMixWords();

struct SignatureMix {
  uint32_t state;
  uint32_t signature;
};

// The state doubles and adds the value, and the word it selects is XORed into the signature; a
// zero word is stepped past. Because the state carries earlier values, the order of the calls
// matters: from state 1, mixing 0 gives state 2, so word 2 is XORed in.
static void MixValue(SignatureMix* mix, int32_t value) {
  mix->state = uint32_t(value) + 2 * mix->state;
  if (SignatureWords.word[mix->state % MixWordCount] == 0) mix->state++;
  mix->signature ^= SignatureWords.word[mix->state % MixWordCount];
}

uint32_t SettingsSignature() {
  // The weights are mixed in this listed order, not in the order of their index values.
  static const int weightOrder[OptionWeightCount] = {
      WeightQueen,         WeightRook,        WeightBishop,         WeightKnight,        WeightPawn,
      WeightQueenEnd,      WeightRookEnd,     WeightBishopEnd,      WeightKnightEnd,     WeightPawnEnd,
      WeightKingSafety,    WeightPassedPawns, WeightPassedPawnsEnd, WeightPawnStructure, WeightPawnStructureEnd,
      WeightCenterControl, WeightBishopPair,  WeightBishopPairEnd,  WeightFixed};
  // The sequence and the order of these calls define the signature. Adding, removing or reordering
  // a value changes every signature, and records stored under the old one stop loading.
  SignatureMix mix = {1, 0};
  MixValue(&mix, TablebasesEnabled);
  MixValue(&mix, TablebaseDepthCutStart);
  MixValue(&mix, TablebaseTimeShare);
  MixValue(&mix, KeepHashMain);
  MixValue(&mix, KeepHashSecond);
  for (int i = 0; i < OptionWeightCount; i++) MixValue(&mix, OptionWeights[weightOrder[i]]);
  MixValue(&mix, DrawScore);
  MixValue(&mix, Selectivity);
  MixValue(&mix, ForwardPruning);
  MixValue(&mix, PreferOpenPositions);
  MixValue(&mix, StyleLateMoveReductions);
  MixValue(&mix, StyleHangingReduction);
  MixValue(&mix, StyleMultiCut);
  MixValue(&mix, CombinationQuiesceChecks);
  MixValue(&mix, CombinationSingular);
  for (const char* c = VersionNumber; *c; c++) MixValue(&mix, *c);
  MixValue(&mix, Test1);
  MixValue(&mix, Test2);
  MixValue(&mix, Test3);
  // Knowledge or Speed changes the evaluation tables, so it changes what a search finds.
  MixValue(&mix, KnowledgeOrSpeed);
  return mix.signature;
}
