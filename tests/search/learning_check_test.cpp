/*
 * Checks the learned-record move tests against the move generator, in both directions. The fixture
 * copies a 65-entry board into a Position, builds its piece lists and attack tables, and sets up
 * the root ply. `Generated` runs the generator and collects its moves, while `RecordOf` builds a
 * record holding the same board, side and keys. The first test requires every plausible generated
 * move to pass `LearnedMoveIsSound`, and the second requires every random move word that passes to
 * be one the generator makes. The last test checks replies and the keys they yield after the best
 * move.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <set>

#include "board/fen.h"
#include "board/geometry.h"
#include "board/keys.h"
#include "board/move_checks.h"
#include "board/movegen.h"
#include "board/piece_lists.h"
#include "board/root_ply.h"
#include "board/test_fens.h"
#include "search/learning/learning_record.h"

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
    // The geometry tables are built before any position is set up, and each test gets a fresh
    // Position.
    BuildGeometryTables();
    pos_.reset(new Position());
  }
  // Sets the position up and returns its root ply state.
  PlyState* Setup(const int8_t board[65], int side, uint32_t flags) {
    memcpy(pos_->board, board, sizeof pos_->board);
    // Piece lists and attack tables are rebuilt from the copied board before `SetupRootPly` reads
    // them.
    BuildPieceLists(pos_.get());
    BuildAttackTables(pos_.get());
    pos_->keyPtr = nullptr;
    return SetupRootPly(pos_.get(), side, flags);
  }
  std::set<Move> Generated(const int8_t board[65], int side, uint32_t flags) {
    PlyState* ps = Setup(board, side, flags);
    GenerateMoves(pos_.get(), ps, GenAll, 1);
    std::set<Move> moves;
    // Each list ends at an entry scored `MoveListEnd`; the set drops duplicates and ordering, so
    // lists can be compared by membership alone.
    for (MoveEntry* e = ps->tacticalBase; e->score != MoveListEnd; e++) moves.insert(e->move);
    for (MoveEntry* e = ps->quietBase; e->score != MoveListEnd; e++) moves.insert(e->move);
    return moves;
  }
  static LearningRecord RecordOf(const int8_t board[65], int side) {
    LearningRecord r;
    memset(&r, 0, sizeof r);
    memcpy(r.board, board, sizeof r.board);
    // Squares run from 1 to 64, so entry 0 is cleared; the keys depend on the board alone, and the
    // side is stored separately.
    r.board[0] = 0;
    r.side = uint8_t(side);
    ComputeKeys(r.board, &r.slotKey, &r.lock);
    return r;
  }
  static uint32_t RightsOnBoard(const int8_t b[65]) {
    // Rights follow from placement only: a king on its home square (5 or 61) with a rook in the
    // matching corner. The start position yields all four.
    return (b[5] == WKing && b[8] == WRook ? WhiteKingSide : 0) | (b[5] == WKing && b[1] == WRook ? WhiteQueenSide : 0) |
           (b[61] == BKing && b[64] == BRook ? BlackKingSide : 0) | (b[61] == BKing && b[57] == BRook ? BlackQueenSide : 0);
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
      // Castling listed by rights alone is skipped when the board refuses it.
      if (!IsMovePlausible(move, board, state.flags)) continue;
      r.bestMove = move;
      EXPECT_TRUE(LearnedMoveIsSound(&r)) << fen << " move " << std::hex << move;
    }
  }
}

// Random move words built around the board's pieces: whatever the check accepts, the
// generator makes under the rights the placement allows.
TEST_F(LearningCheck, AcceptedMovesAreMovesTheGeneratorMakes) {
  static const int Promotions[] = {0, WQueen, WRook, WBishop, WKnight};
  static const Move Flags[] = {0, 0, 0, 0, MoveEnPassant, MoveCastle, MoveDoubleStep};
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The low 8 bits of this linear congruential step are dropped before taking the remainder.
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
      // Three times in four, a square holding an opposing piece is skipped; empty squares are
      // dropped at the check below.
      if (next(4) && board[from] && PieceSide(board[from]) != state.side) continue;
      // Half the time the target is any square; otherwise it is a step away, e.g. 13 + 16 = 29.
      int to = next(2) ? 1 + int(next(64)) : from + (next(2) ? 1 : -1) * Steps[next(13)];
      if (to < 1 || to > 64) continue;
      int piece = board[from];
      if (piece == 0) continue;
      // One move in six promotes, and Black's promotion pieces get `BlackBit` added.
      int promotion = next(6) ? 0 : Promotions[next(5)];
      if (promotion) promotion |= state.side * BlackBit;
      // One time in eight, the captured piece is a random value from 0 to 15 instead of the real
      // occupant.
      int captured = next(8) ? board[to] : int(next(16));
      Move move = MakeMoveWord(from, to, piece, captured, promotion) | (next(3) ? 0 : Flags[next(7)]);
      r.bestMove = move;
      if (!LearnedMoveIsSound(&r)) continue;
      accepted++;
      // An en passant claim makes `to` the en passant square handed to the generator.
      uint32_t flags = RightsOnBoard(board) | (move & MoveEnPassant ? uint32_t(to) : 0);
      std::set<Move> moves = Generated(board, state.side, flags);
      EXPECT_TRUE(moves.count(move)) << fen << " move " << std::hex << move;
    }
  }
  // Without this check, a test whose soundness check refused everything would pass without testing
  // anything.
  EXPECT_GT(accepted, 200);
}

TEST_F(LearningCheck, ReplyMustFitThePositionAfterTheMove) {
  int8_t board[65];
  RootState state;
  ASSERT_TRUE(ParseFen(CheckFens[0], board, &state));
  LearningRecord r = RecordOf(board, White);
  r.bestMove = MakeMoveWord(13, 29, WPawn) | MoveDoubleStep;  // e2e4
  r.reply = MakeMoveWord(52, 36, BPawn) | MoveDoubleStep;     // d7d5
  uint32_t key1 = 0, key2 = 0;
  // `LearnedReplyIsSound` writes the keys of the board after the best move; the expected keys come
  // from playing e2e4 by hand.
  EXPECT_TRUE(LearnedReplyIsSound(&r, state.flags, &key1, &key2));
  int8_t after[65];
  memcpy(after, board, sizeof after);
  after[29] = WPawn, after[13] = 0;
  uint32_t want1, want2;
  ComputeKeys(after, &want1, &want2);
  EXPECT_EQ(key1, want1);
  EXPECT_EQ(key2, want2);

  // Square 36 is still empty after e2e4 alone, so this reply has nothing to move.
  r.reply = MakeMoveWord(36, 29, BPawn, WPawn);  // d5xe4 before d5 was played
  EXPECT_FALSE(LearnedReplyIsSound(&r, state.flags, &key1, &key2));
  r.reply = MakeMoveWord(5, 6, WKing);  // the mover again
  EXPECT_FALSE(LearnedReplyIsSound(&r, state.flags, &key1, &key2));
  // Castling needs the root's real rights, not those the placement would allow.
  ASSERT_TRUE(ParseFen("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", board, &state));
  r = RecordOf(board, White);
  r.bestMove = 0x8400385;
  r.reply = MakeMoveWord(57, 58, BRook);
  // The same record fails under the root's empty rights and passes once `WhiteKingSide` is
  // supplied.
  EXPECT_FALSE(LearnedReplyIsSound(&r, state.flags, &key1, &key2));
  EXPECT_TRUE(LearnedReplyIsSound(&r, WhiteKingSide, &key1, &key2));
}
