/*
 * Tests the game record kept between host commands. It covers setting the root from the start
 * position or a FEN, playing move texts that must be legal, the growth of GameHistory and
 * KeyHistory, loading the game into a search Position, and listing the legal moves. The fixture
 * allocates the game history before each test and frees it after, and Start must come before Play.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/game.h"
#include "board/make_move.h"
#include "board/position.h"
#include "board/notation.h"
#include "board/board_fixture.h"
#include "board_fixture.h"

namespace {

// Maps "a1" to 1 and "h8" to 64, counting the file from 1 and adding 8 for each rank; "e4" is 5 +
// 24 = 29.
int Sq(const char* name) { return (name[0] - 'a' + 1) + 8 * (name[1] - '1'); }

// A fresh game from a FEN (or the start position), as the interpreter sets one up.
class Game : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(AllocateGameHistory(), 1); }
  void TearDown() override { FreeGameHistory(); }

  // A null fen gives the start position. A FEN that does not parse fails the test and leaves the
  // root unset.
  void Start(const char* fen = nullptr) {
    int8_t board[65];
    RootState state;
    if (fen == nullptr) {
      SetStartPosition(board, &state);
    } else {
      ASSERT_EQ(ParseFen(fen, board, &state), 1);
    }
    SetGameRoot(board, state);
  }

  // Plays a move text as "position ... moves" does; returns whether it was played.
  bool Play(const char* text) {
    // A refused text parses to 0, and ApplyGameMove is then never called.
    Move move = ParseLegalGameMove(text);
    return move != 0 && ApplyGameMove(move) == 1;
  }

  // Recomputes the key from RootBoard alone, so the key stored in the history can be checked
  // against a fresh one.
  uint32_t BoardKey2() {
    uint32_t key1, key2;
    ComputeKeys(RootBoard, &key1, &key2);
    return key2;
  }
};

TEST_F(Game, StartAndOneMove) {
  Start();
  uint32_t startKey = BoardKey2();
  // Right after Start, the top already sits three entries in; those first three stay zero and the
  // start key is the fourth.
  EXPECT_EQ(KeyHistoryTop, KeyHistory + 3);
  ASSERT_TRUE(Play("e2e4"));
  EXPECT_EQ(GameLength, 1);
  EXPECT_EQ(GameHistory[1].side, 1);
  // 0x3C0 is the start position's four castling rights, and 21 is Sq("e3"), the en passant square
  // left by the double step.
  EXPECT_EQ(GameHistory[1].flags, 0x3C0 | 21);
  EXPECT_EQ(GameHistory[1].move, 0x20800E8Du);
  EXPECT_EQ(KeyHistory[0] | KeyHistory[1] | KeyHistory[2], 0u);
  EXPECT_EQ(KeyHistory[3], startKey);
  EXPECT_EQ(KeyHistoryTop, KeyHistory + 4);
  // The new top holds the key of the position after the move.
  EXPECT_EQ(*KeyHistoryTop, BoardKey2());
  EXPECT_EQ(RootBoard[Sq("e4")], WPawn);
  EXPECT_EQ(RootBoard[Sq("e2")], 0);
}

struct GameMoveCase {
  const char* fen;
  const char* text;
  bool legal;
};

class GameMoves : public Game, public ::testing::WithParamInterface<GameMoveCase> {};

TEST_P(GameMoves, OnlyLegalMovesAreTaken) {
  Start(GetParam().fen);
  Move move = ParseLegalGameMove(GetParam().text);
  EXPECT_EQ(move != 0, GetParam().legal) << GetParam().text;
  // The legal parse must give the same word as the raw text parser for the side to move.
  if (move) { EXPECT_EQ(move, ParseMoveText(RootBoard, GetParam().text, RootStateNow.side)); }
}

INSTANTIATE_TEST_SUITE_P(
    Game, GameMoves,
    ::testing::Values(GameMoveCase{StartFen, "e2e4", true}, GameMoveCase{StartFen, "g1f3", true},
                      GameMoveCase{StartFen, "e2e5", false}, GameMoveCase{StartFen, "e1g1", false},
                      GameMoveCase{StartFen, "e7e5", false},  // not the side to move
                      GameMoveCase{StartFen, "a1a3", false}, GameMoveCase{StartFen, "e2e4q", false},
                      GameMoveCase{StartFen, "", false}, GameMoveCase{StartFen, "zz", false},
                      GameMoveCase{"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", true},
                      GameMoveCase{"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8N", true},
                      GameMoveCase{"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", false},  // no promotion piece
                      GameMoveCase{"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8k", false},
                      GameMoveCase{"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", true},
                      GameMoveCase{"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", false},
                      GameMoveCase{"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", false},  // pinned
                      GameMoveCase{CastlingFen, "e1c1", true},
                      GameMoveCase{"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "e1g1", false}));

// The trailing bytes after "e2e4" make the whole text invalid, and GameLength staying 0 shows that
// nothing was applied.
TEST_F(Game, LongAndJunkTextsAreSkipped) {
  Start();
  std::string longText(100 * 1024, 'e');
  EXPECT_EQ(ParseLegalGameMove(longText.c_str()), 0u);
  EXPECT_EQ(ParseLegalGameMove("e2e4"
                               "\x01\xff"),
            0u);
  EXPECT_EQ(ParseLegalGameMove(nullptr), 0u);
  EXPECT_EQ(GameLength, 0);
}

TEST_F(Game, SpecialMovesUpdateBoardAndRights) {
  Start(CastlingFen);
  // Moving the a1 rook removes only that rook's right, leaving 0x2C0.
  ASSERT_TRUE(Play("a1b1"));
  EXPECT_EQ(GameHistory[GameLength].flags, 0x2C0);
  ASSERT_TRUE(Play("e8g8"));
  EXPECT_EQ(RootBoard[Sq("g8")], BKing);
  EXPECT_EQ(RootBoard[Sq("f8")], BRook);
  EXPECT_EQ(RootBoard[Sq("h8")], 0);
  EXPECT_EQ(GameHistory[GameLength].flags, 0x200);
  ASSERT_TRUE(Play("h1h7"));
  ASSERT_TRUE(Play("g8h7"));
  // The rook leaving h1, and Black already having castled, leave no rights at all.
  EXPECT_EQ(GameHistory[GameLength].flags, 0);

  Start("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
  ASSERT_TRUE(Play("e2e4"));
  // The FEN gives no castling rights, so the flags hold only the en passant square.
  EXPECT_EQ(GameHistory[GameLength].flags, uint32_t(Sq("e3")));
  ASSERT_TRUE(Play("d4e3"));
  EXPECT_EQ(RootBoard[Sq("e4")], 0);
  EXPECT_EQ(RootBoard[Sq("e3")], BPawn);
  // After the en passant capture removes the pawn on e4, the stored key still matches a fresh one.
  EXPECT_EQ(*KeyHistoryTop, BoardKey2());
}

// Hundreds of moves grow both histories; the keys repeat with the position.
TEST_F(Game, HistoriesGrowWithTheGame) {
  Start();
  // The knights return home every four plies, so each key equals the one four entries earlier, and
  // after 1000 plies (an even number) White is to move.
  const char* cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int i = 0; i < 1000; i++) ASSERT_TRUE(Play(cycle[i % 4])) << i;
  EXPECT_EQ(GameLength, 1000);
  EXPECT_EQ(KeyHistoryTop, KeyHistory + 3 + 1000);
  for (int i = 4; i <= 1000; i++) EXPECT_EQ(KeyHistory[3 + i], KeyHistory[3 + i - 4]);
  EXPECT_EQ(GameHistory[1000].side, 0);
  EXPECT_EQ(RootBoard[Sq("g1")], WKnight);
}

TEST_F(Game, LoadRootIntoPositionBuildsAConsistentPosition) {
  Start(KiwipeteFen);
  // White castles and Black captures on g2; only Black's rights, 0x0C0, remain.
  ASSERT_TRUE(Play("e1g1"));
  ASSERT_TRUE(Play("h3g2"));
  BoardSetup b;
  LoadRootIntoPosition(b.pos.get());
  PlyState* root = &b.pos->plies[0];
  EXPECT_EQ(root->side, White);
  EXPECT_EQ(root->flags & AllCastling, 0x0C0u);
  EXPECT_TRUE(PositionIsOk(b.pos.get(), root));
  EXPECT_EQ(b.pos->plies[1].side, Black);
  // The search position's key buffer starts with the game's current key.
  EXPECT_EQ(b.pos->keyPtr, b.pos->keyBuffer);
  EXPECT_EQ(b.pos->keyBuffer[0], *KeyHistoryTop);
}

// The legal move list agrees with the one-ply perft count and with the text parser, in
// positions with checks, promotions, en passant, castling, mate and stalemate.
TEST_F(Game, LegalMoveListMatchesPerftAndTexts) {
  struct Case {
    const char* fen;
    int count;
  };
  // The last two cases give 0 moves for Black: a mate and a stalemate.
  const Case cases[] = {
      {nullptr, 20},
      {KiwipeteFen, 48},
      {EndgameFen, 14},
      {PromotionsFen, 6},
      {TalkchessFen, 44},
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 0},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen ? c.fen : "startpos");
    Start(c.fen);
    Move moves[256];
    int count = ListLegalGameMoves(moves, 256);
    EXPECT_EQ(count, c.count);
    for (int i = 0; i < count; i++) {
      char text[16];
      MoveToText(text, moves[i]);
      // MoveToText writes one leading character before the move; text + 1 skips it so the round
      // trip parses just the move.
      EXPECT_EQ(ParseLegalGameMove(text + 1), moves[i]) << text;
    }
    // The capacity limits the count: at most 3 moves are written.
    EXPECT_EQ(ListLegalGameMoves(moves, 3), count < 3 ? count : 3);
  }
}

TEST_F(Game, UnplayableRootTakesNoMoves) {
  const int8_t empty[65] = {};
  // An all-empty board is set as the root on purpose; no text parses to a move, no move is applied
  // and no move is listed.
  SetGameRoot(empty, RootState{0, 0, {}});
  EXPECT_EQ(ParseLegalGameMove("e2e4"), 0u);
  EXPECT_EQ(ApplyGameMove(0), 0);  // no squares
  Move moves[8];
  EXPECT_EQ(ListLegalGameMoves(moves, 8), 0);
}

}  // namespace
