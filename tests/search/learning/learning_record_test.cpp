/*
 * Tests the learning record's fixed little-endian byte layout, its text form, the soundness checks
 * on stored moves and replies, and the settings signature. Encoding is checked byte by byte on a
 * sample record, and decoding must give every field back. LearningCheck compares
 * LearnedMoveIsSound with the move generator both ways: generated, plausible moves must be
 * accepted, and random move words that the check accepts must be moves the generator makes.
 * SettingsSignatureTest checks that each play option listed in Inputs moves SettingsSignature and
 * that options outside play do not.
 */
#include "search/learning/learning_record.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "board/notation.h"
#include "board/geometry.h"
#include "board/board_fixture.h"
#include <memory>
#include <set>
#include "board/position.h"
#include "board/legality.h"
#include "board/movegen.h"
#include "board/game.h"
#include "protocol/options.h"
#include "board/make_move.h"

// Fields get distinct byte patterns so a misplaced field shows up; square sq holds sq % 16, e.g.
// square 17 holds 1.
static LearningRecord SampleRecord() {
  LearningRecord r;
  memset(&r, 0, sizeof r);
  r.lock = 0x11223344;
  r.bestMove = 0x0A0B0C0D;
  r.score = -1234;
  r.depth = -3;
  r.bound = LearnedLowerBound;
  r.slotKey = 0x55667788;
  r.signature = 0x99AABBCC;
  r.side = 1;
  r.pieceCount = 32;
  r.reply = 0x01020304;
  for (int sq = 1; sq <= 64; sq++) r.board[sq] = int8_t(sq % 16);
  return r;
}

// Reads four bytes as a little-endian word: bytes 44 33 22 11 give 0x11223344.
static uint32_t Word(const uint8_t* bytes, int offset) {
  return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
         uint32_t(bytes[offset + 3]) << 24;
}

TEST(LearningRecord, FieldsSitAtTheirOffsetsLittleEndian) {
  LearningRecord r = SampleRecord();
  uint8_t bytes[LearningRecordSize];
  // The 0xEE fill shows any byte the encoder leaves unwritten; the word at 8 and bytes 26 and 27
  // must come out 0.
  memset(bytes, 0xEE, sizeof bytes);
  EncodeLearningRecord(&r, bytes);
  struct {
    int offset;
    uint32_t value;
  } words[] = {{0, 0x11223344}, {4, 0x0A0B0C0D}, {8, 0}, {16, 0x55667788}, {20, 0x99AABBCC}, {28, 0x01020304}};
  for (auto w : words) EXPECT_EQ(Word(bytes, w.offset), w.value) << "offset " << w.offset;
  // Score -1234 is stored as its 16-bit two's complement in bytes 12 and 13.
  EXPECT_EQ(bytes[12] | bytes[13] << 8, 0xFFFF & -1234);
  EXPECT_EQ(bytes[14], 0xFD);  // depth -3
  // Byte 15 holds the bound; the sample's bound is LearnedLowerBound.
  EXPECT_EQ(bytes[15], 0x80);
  EXPECT_EQ(bytes[24], 1);
  EXPECT_EQ(bytes[25], 32);
  EXPECT_EQ(bytes[26], 0);
  EXPECT_EQ(bytes[27], 0);
  // Square sq is stored at byte 31 + sq, so the board fills bytes 32 to 95.
  for (int sq = 1; sq <= 64; sq++) EXPECT_EQ(bytes[31 + sq], sq % 16) << "square " << sq;
  // Bytes 12 to 15, holding score, depth and bound, form the same word that LearnedEntryWord3
  // returns.
  EXPECT_EQ(Word(bytes, 12), LearnedEntryWord3(&r));
}

TEST(LearningRecord, DecodeInvertsEncode) {
  LearningRecord r = SampleRecord();
  uint8_t bytes[LearningRecordSize];
  EncodeLearningRecord(&r, bytes);
  LearningRecord back;
  // The 0x5A fill means each field checked below must have been written by the decoder; secondMove
  // and reserved come back 0 from the zero bytes encoded.
  memset(&back, 0x5A, sizeof back);
  DecodeLearningRecord(bytes, &back);
  EXPECT_EQ(back.lock, r.lock);
  EXPECT_EQ(back.bestMove, r.bestMove);
  EXPECT_EQ(back.secondMove, 0u);
  EXPECT_EQ(back.score, -1234);
  EXPECT_EQ(back.depth, -3);
  EXPECT_EQ(back.bound, LearnedLowerBound);
  EXPECT_EQ(back.slotKey, r.slotKey);
  EXPECT_EQ(back.signature, r.signature);
  EXPECT_EQ(back.side, 1);
  EXPECT_EQ(back.pieceCount, 32);
  EXPECT_EQ(back.reserved, 0);
  EXPECT_EQ(back.reply, r.reply);
  EXPECT_EQ(0, memcmp(back.board, r.board, sizeof r.board));
}

// Only board and side are set; moves, keys and the other fields stay zero for the caller to fill.
static LearningRecord RecordOn(const char* fen) {
  LearningRecord r;
  memset(&r, 0, sizeof r);
  RootState state;
  EXPECT_TRUE(ParseFen(fen, r.board, &state));
  r.side = uint8_t(state.side);
  return r;
}

static std::string Text(const LearningRecord& r) {
  char text[LearningTextSize];
  LearningRecordText(&r, text);
  return text;
}

// The text is a FEN with no castling rights, no en passant square and fixed counters, then best,
// reply, score, depth, bound and the signature as eight hex digits. A missing reply shows as "-".
TEST(LearningText, SoundRecordsReadAsFenMovesAndResult) {
  BuildGeometryTables();
  LearningRecord r = RecordOn(StartFen);
  r.bestMove = MakeMoveWord(13, 29, WPawn) | MoveDoubleStep;
  r.reply = MakeMoveWord(53, 37, BPawn) | MoveDoubleStep;
  r.score = 25;
  r.depth = 9;
  r.signature = 0xB7D47EC7;
  EXPECT_EQ(Text(r),
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1 best e2e4 reply e7e5 "
            "score 25 depth 9 bound exact signature b7d47ec7");

  r = RecordOn("8/P6k/8/8/8/8/8/K7 w - - 0 1");
  // From a7 (49) to a8 (57), promoting to a queen, prints as "a7a8q".
  r.bestMove = MakeMoveWord(49, 57, WPawn, 0, WQueen);
  r.score = -31;
  r.depth = 4;
  r.bound = LearnedUpperBound;
  r.signature = 7;
  EXPECT_EQ(Text(r),
            "8/P6k/8/8/8/8/8/K7 w - - 0 1 best a7a8q reply - score -31 depth 4 bound upper signature 00000007");
  r.side = 1;
  r.bound = LearnedLowerBound;
  EXPECT_NE(Text(r).find(" b - - 0 1 "), std::string::npos);
  EXPECT_NE(Text(r).find("bound lower"), std::string::npos);
}

// Every square holds an invalid piece code, so the first rank prints as eight "?" before its "/";
// side 9, bound 0x13, an all-ones best move and a reply from square 70 each print as "?".
TEST(LearningText, DamagedBytesShowAsQuestionMarks) {
  LearningRecord r;
  memset(&r, 0, sizeof r);
  for (int sq = 1; sq <= 64; sq++) r.board[sq] = int8_t(sq % 3 ? -100 + sq : 12);
  r.side = 9;
  r.bound = 0x13;
  r.bestMove = 0xFFFFFFFF;
  r.reply = MakeMoveWord(70, 3, WKnight);
  std::string text = Text(r);
  EXPECT_EQ(text.substr(0, 9), std::string(8, '?') + "/");
  EXPECT_NE(text.find(" ? - - 0 1 best ? reply ? "), std::string::npos) << text;
  EXPECT_NE(text.find("bound ?"), std::string::npos);
}

// Positions with castling, en passant, promotions and captures for both sides; none has
// the side to move in check, so the generator lists every pseudo-legal move.
static const char* const CheckFens[] = {
    StartFen,
    KiwipeteFen,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq a3 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
};

class LearningCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildGeometryTables();
    pos_.reset(new Position());
  }
  // Sets the position up and returns its root ply state.
  PlyState* Setup(const int8_t board[65], int side, uint32_t flags) {
    // Piece lists and attack tables are rebuilt from the copied board before the root ply is set,
    // so each call stands on its own board.
    memcpy(pos_->board, board, sizeof pos_->board);
    BuildPieceLists(pos_.get());
    BuildAttackTables(pos_.get());
    pos_->keyPtr = nullptr;
    return SetupRootPly(pos_.get(), side, flags);
  }
  std::set<Move> Generated(const int8_t board[65], int side, uint32_t flags) {
    const std::vector<Move> moves = GeneratedMoves(pos_.get(), Setup(board, side, flags));
    return std::set<Move>(moves.begin(), moves.end());
  }
  // Board, side and keys only; the caller sets the move to be checked.
  static LearningRecord RecordOf(const int8_t board[65], int side) {
    LearningRecord r;
    memset(&r, 0, sizeof r);
    memcpy(r.board, board, sizeof r.board);
    r.board[0] = 0;
    r.side = uint8_t(side);
    ComputeKeys(r.board, &r.slotKey, &r.lock);
    return r;
  }
  // Rights the placement permits: king and rook on their home squares, e.g. a king on 5 (e1) and a
  // rook on 8 (h1) give WhiteKingSide.
  static uint32_t RightsOnBoard(const int8_t b[65]) {
    return (b[5] == WKing && b[8] == WRook ? WhiteKingSide : 0) |
           (b[5] == WKing && b[1] == WRook ? WhiteQueenSide : 0) |
           (b[61] == BKing && b[64] == BRook ? BlackKingSide : 0) |
           (b[61] == BKing && b[57] == BRook ? BlackQueenSide : 0);
  }

  std::unique_ptr<Position> pos_;
};

// The generator also lists castling by the rights alone; those that the board refuses are
// left out.
TEST_F(LearningCheck, EveryGeneratedMoveIsAccepted) {
  for (const char* fen : CheckFens) {
    int8_t board[65];
    RootState state;
    ASSERT_TRUE(ParseFen(fen, board, &state));
    LearningRecord r = RecordOf(board, state.side);
    for (Move move : Generated(board, state.side, state.flags)) {
      // Generated moves that IsMovePlausible rejects under the FEN's flags are skipped.
      if (!IsMovePlausible(move, board, state.flags)) continue;
      r.bestMove = move;
      EXPECT_TRUE(LearnedMoveIsSound(&r)) << fen << " move " << std::hex << move;
    }
  }
}

// Random move words built around the board's pieces: whatever the check accepts, the
// generator makes under the rights the placement allows.
TEST_F(LearningCheck, AcceptedMovesAreMovesTheGeneratorMakes) {
  // Repeated zeros in Flags make a plain move word the likeliest choice; Steps holds the square
  // distances of king, knight, pawn and slider moves, so many targets are reachable.
  static const int Promotions[] = {0, WQueen, WRook, WBishop, WKnight};
  static const Move Flags[] = {0, 0, 0, 0, MoveEnPassant, MoveCastle, MoveDoubleStep};
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  int accepted = 0;
  for (const char* fen : CheckFens) {
    int8_t board[65];
    RootState state;
    ASSERT_TRUE(ParseFen(fen, board, &state));
    LearningRecord r = RecordOf(board, state.side);
    for (int i = 0; i < 20000; i++) {
      static const int Steps[] = {1, 7, 8, 9, 6, 10, 15, 17, 16, 2, 24, 27, 36};
      int from = 1 + int(next(64));
      // Three times in four a piece of the other side is skipped; the rest keep some of the other
      // side's pieces as candidates the check must refuse.
      if (next(4) && board[from] && PieceSide(board[from]) != state.side) continue;
      int to = next(2) ? 1 + int(next(64)) : from + (next(2) ? 1 : -1) * Steps[next(13)];
      if (to < 1 || to > 64) continue;
      int piece = board[from];
      if (piece == 0) continue;
      int promotion = next(6) ? 0 : Promotions[next(5)];
      if (promotion) promotion |= state.side * BlackBit;
      // One time in eight the captured field is a random code instead of the real content of the
      // target square.
      int captured = next(8) ? board[to] : int(next(16));
      Move move = MakeMoveWord(from, to, piece, captured, promotion) | (next(3) ? 0 : Flags[next(7)]);
      r.bestMove = move;
      if (!LearnedMoveIsSound(&r)) continue;
      accepted++;
      // The record carries no castling rights, so the generator runs under the rights the
      // placement permits, plus the target square as the en passant flag for an en passant word.
      uint32_t flags = RightsOnBoard(board) | (move & MoveEnPassant ? uint32_t(to) : 0);
      std::set<Move> moves = Generated(board, state.side, flags);
      EXPECT_TRUE(moves.count(move)) << fen << " move " << std::hex << move;
    }
  }
  // Guards against the random words so rarely passing the check that the comparison above proves
  // nothing.
  EXPECT_GT(accepted, 200);
}

// On success LearnedReplyIsSound sets key1 and key2 to the keys of the board after the best move
// only, here the board after e2e4. A reply that needs d5 already played, or one by the side that
// just moved, is refused.
TEST_F(LearningCheck, ReplyMustFitThePositionAfterTheMove) {
  int8_t board[65];
  RootState state;
  ASSERT_TRUE(ParseFen(CheckFens[0], board, &state));
  LearningRecord r = RecordOf(board, White);
  r.bestMove = MakeMoveWord(13, 29, WPawn) | MoveDoubleStep;  // e2e4
  r.reply = MakeMoveWord(52, 36, BPawn) | MoveDoubleStep;     // d7d5
  uint32_t key1 = 0, key2 = 0;
  EXPECT_TRUE(LearnedReplyIsSound(&r, state.flags, &key1, &key2));
  int8_t after[65];
  memcpy(after, board, sizeof after);
  after[29] = WPawn, after[13] = 0;
  uint32_t want1, want2;
  ComputeKeys(after, &want1, &want2);
  EXPECT_EQ(key1, want1);
  EXPECT_EQ(key2, want2);

  r.reply = MakeMoveWord(36, 29, BPawn, WPawn);  // d5xe4 before d5 was played
  EXPECT_FALSE(LearnedReplyIsSound(&r, state.flags, &key1, &key2));
  r.reply = MakeMoveWord(5, 6, WKing);  // the mover again
  EXPECT_FALSE(LearnedReplyIsSound(&r, state.flags, &key1, &key2));
  // Castling needs the root's real rights, not those the placement would allow.
  ASSERT_TRUE(ParseFen("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", board, &state));
  r = RecordOf(board, White);
  r.bestMove = 0x8400385;
  r.reply = MakeMoveWord(57, 58, BRook);
  // The FEN gives no rights, so the reply is refused under its flags and accepted under
  // WhiteKingSide: the flags passed in decide, not the placement.
  EXPECT_FALSE(LearnedReplyIsSound(&r, state.flags, &key1, &key2));
  EXPECT_TRUE(LearnedReplyIsSound(&r, WhiteKingSide, &key1, &key2));
}

// Every value that enters the signature, each with a second value to move it to.
struct SignatureInput {
  const char* name;
  int32_t* value;
  int32_t other;
};

// Each entry's `other` differs from its default, which the test asserts before using it.
static const SignatureInput Inputs[] = {
    {"tablebases enabled", &TablebasesEnabled, 0},
    {"tablebase depth cut", &TablebaseDepthCutStart, -5},
    {"tablebase time share", &TablebaseTimeShare, 40},
    {"keep hash main", &KeepHashMain, 0},
    {"keep hash second", &KeepHashSecond, 0},
    {"queen", &OptionWeights[WeightQueen], 101},
    {"rook", &OptionWeights[WeightRook], 99},
    {"bishop", &OptionWeights[WeightBishop], 150},
    {"knight", &OptionWeights[WeightKnight], 25},
    {"pawn", &OptionWeights[WeightPawn], 400},
    {"queen endgame", &OptionWeights[WeightQueenEnd], 101},
    {"rook endgame", &OptionWeights[WeightRookEnd], 101},
    {"bishop endgame", &OptionWeights[WeightBishopEnd], 101},
    {"knight endgame", &OptionWeights[WeightKnightEnd], 101},
    {"pawn endgame", &OptionWeights[WeightPawnEnd], 101},
    {"king safety", &OptionWeights[WeightKingSafety], 101},
    {"passed pawns", &OptionWeights[WeightPassedPawns], 101},
    {"passed pawns endgame", &OptionWeights[WeightPassedPawnsEnd], 101},
    {"pawn structure", &OptionWeights[WeightPawnStructure], 101},
    {"pawn structure endgame", &OptionWeights[WeightPawnStructureEnd], 101},
    {"center control", &OptionWeights[WeightCenterControl], 101},
    {"bishop pair", &OptionWeights[WeightBishopPair], 101},
    {"bishop pair endgame", &OptionWeights[WeightBishopPairEnd], 101},
    {"fixed weight", &OptionWeights[WeightFixed], 101},
    {"draw score", &DrawScore, -1},
    {"selectivity", &Selectivity, -3},
    {"forward pruning", &ForwardPruning, 5},
    {"prefer open positions", &PreferOpenPositions, 1},
    {"style reductions", &StyleLateMoveReductions, 0},
    {"style hanging", &StyleHangingReduction, 0},
    {"style multi-cut", &StyleMultiCut, 0},
    {"quiescence checks", &CombinationQuiesceChecks, 0},
    {"singular", &CombinationSingular, 0},
    {"test1", &Test1, 1},
    {"test2", &Test2, 1},
    {"test3", &Test3, 1},
    {"knowledge or speed", &KnowledgeOrSpeed, 500},
};

class SettingsSignatureTest : public ::testing::Test {
 protected:
  void SetUp() override { SetOptionDefaults(); }
};

// The signature must be the same on repeated calls, move when any listed input changes, and come
// back when that input is restored.
TEST_F(SettingsSignatureTest, EveryPlayOptionChangesItAndRestoringBringsItBack) {
  uint32_t base = SettingsSignature();
  EXPECT_EQ(SettingsSignature(), base);
  for (const SignatureInput& input : Inputs) {
    int32_t saved = *input.value;
    ASSERT_NE(saved, input.other) << input.name;
    *input.value = input.other;
    EXPECT_NE(SettingsSignature(), base) << input.name;
    *input.value = saved;
    EXPECT_EQ(SettingsSignature(), base) << input.name;
  }
}

// MultiPV, pondering, learning itself and time usage stay outside the signature; adding 3 to each
// must not change it.
TEST_F(SettingsSignatureTest, OptionsOutsidePlayLeaveItAlone) {
  uint32_t base = SettingsSignature();
  int32_t* outside[] = {&MultiPV, &PonderEnabled, &PositionLearning, &TimeUsage};
  for (int32_t* value : outside) {
    int32_t saved = *value;
    *value = saved + 3;
    EXPECT_EQ(SettingsSignature(), base);
    *value = saved;
  }
}

// Raising the queen or the rook weight by the same amount gives different signatures, so each
// weight counts by its position and not just by the total.
TEST_F(SettingsSignatureTest, SwappedWeightsGiveAnotherSignature) {
  OptionWeights[WeightQueen] = 120;
  uint32_t queenUp = SettingsSignature();
  OptionWeights[WeightQueen] = 100;
  OptionWeights[WeightRook] = 120;
  EXPECT_NE(SettingsSignature(), queenUp);
  OptionWeights[WeightRook] = 100;
}
