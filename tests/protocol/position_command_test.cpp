/*
 * Drives the "position" command through Exec and checks the game the interpreter keeps. It checks
 * which move words get played, that a bad FEN leaves the previous game untouched, and that very
 * long lines and long games work. After every command the search position's board must match
 * RootBoard. Snapshot captures board, side, flags and played moves, so whole game states can be
 * compared with ==.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/engine_fixture.h"
#include "board/game.h"
#include "board/notation.h"
#include "board/position.h"
#include "protocol/position_command.h"
#include "protocol/run_command.h"
#include "search/root/root_search.h"

// The game as the interpreter left it: board, side, flags and the moves played.
struct GameSnapshot {
  std::vector<int8_t> board;
  int side;
  uint32_t flags;
  std::vector<std::string> moves;
  bool operator==(const GameSnapshot&) const = default;
};

// The board is read as 65 bytes of RootBoard. Side and flags come from the last history entry,
// GameHistory[GameLength], and the moves come from entries 1 through GameLength, so entry 0 holds
// no played move.
static GameSnapshot Snapshot() {
  GameSnapshot s{
      std::vector<int8_t>(RootBoard, RootBoard + 65), GameHistory[GameLength].side, GameHistory[GameLength].flags, {}};
  for (int i = 1; i <= GameLength; ++i) {
    char text[16];
    // text + 1 skips the first character MoveToText writes; the rest is the coordinate text the
    // tests compare, such as "e2e4".
    MoveToText(text, GameHistory[i].move);
    s.moves.push_back(text + 1);
  }
  return s;
}

class PositionCommand : public EngineFixture {
 protected:
  // Every test ends on the start position, so no game carries over into the next test.
  void TearDown() override { Exec("position startpos"); }

  // The search position always shows the game's board.
  static void ExpectSearchPositionFollowsGame() { EXPECT_EQ(memcmp(EnginePosition->board, RootBoard, 65), 0); }
};

TEST_F(PositionCommand, MovesAreReplayedAndUnreadableOrIllegalWordsSkipped) {
  struct Case {
    const char* line;
    std::vector<std::string> played;
  } cases[] = {
      {"position startpos moves e2e4 e9e5 e7e5", {"e2e4", "e7e5"}},
      {"position startpos moves e2e5 e2e4 e2e4 e7e5", {"e2e4", "e7e5"}},  // e2e5 and a repeat are illegal
      {"position startpos moves e7e5 d2d4", {"d2d4"}},                    // not Black's turn
      {"position startpos moves", {}},
      {"position startpos", {}},
      {"position startpos e2e4", {}},  // no "moves": the rest is not read
      {"position startpos moves e1e2 g1f3", {"g1f3"}},
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8 a7a8n", {"a7a8n"}},  // promotion needs its letter
      {"position xyz moves e2e4", {}},
  };
  for (const Case& c : cases) {
    Exec(c.line);
    // Each line starts a new game, so the expected list is the whole game. For example, "e2e4 e9e5
    // e7e5" plays e2e4, skips the unreadable e9e5, then plays e7e5 for Black.
    EXPECT_EQ(Snapshot().moves, c.played) << c.line;
    ExpectSearchPositionFollowsGame();
  }
}

TEST_F(PositionCommand, BadFenKeepsThePreviousGame) {
  // A three-move game is kept as the reference. A bad FEN that cleared or replayed anything would
  // show as a changed move list, side, flags or board.
  Exec("position startpos moves e2e4 c7c5 g1f3");
  GameSnapshot before = Snapshot();
  // A 100000-character word makes the FEN field far too long; it must be rejected without changing
  // the game.
  std::string junk(100000, '#');
  const std::string lines[] = {
      "position fen",
      "position fen moves e2e4",
      "position fen rnbqkbnr/pppp",
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",  // no side to move
      "position fen " + junk,
      "position fen " + junk + " w - - 0 1 moves e2e4",
      "position fen 8/8/8/8/8/8/8/8 w - - 0 1",        // no kings
      "position fen 4k3/8/8/8/8/8/8/KK6 w - - 0 1",    // two white kings
      "position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1",   // pawn on the last rank
      "position fen 4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",  // the side not to move is in check
      "position fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1",
  };
  for (const std::string& line : lines) {
    Exec(line);
    // Only the first 80 characters are printed on failure, since some lines run past 100000
    // characters.
    EXPECT_TRUE(Snapshot() == before) << line.substr(0, 80);
    ExpectSearchPositionFollowsGame();
  }
}

TEST_F(PositionCommand, FenPositionWithMoves) {
  // Moves play on top of the FEN position. After e2e4 and e8d7, White is to move again (side 0),
  // with the pawn on e4, SquareOf(5, 4), and the black king on d7, SquareOf(4, 7).
  Exec("position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4 e8d7");
  GameSnapshot s = Snapshot();
  EXPECT_EQ(s.moves, (std::vector<std::string>{"e2e4", "e8d7"}));
  EXPECT_EQ(s.side, 0);
  EXPECT_EQ(RootBoard[SquareOf(5, 4)], WPawn);
  EXPECT_EQ(RootBoard[SquareOf(4, 7)], BKing);
  ExpectSearchPositionFollowsGame();
}

TEST_F(PositionCommand, JunkAfterAGoodFenIsIgnored) {
  // The FEN is complete before the padding, so the blanks and the 100000 '#' characters are passed
  // over and "moves" is still found. Playing e8d8 puts the king on SquareOf(4, 8).
  Exec("position fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1" + std::string(5000, ' ') + std::string(100000, '#') +
       " moves e8d8");
  EXPECT_EQ(Snapshot().moves, (std::vector<std::string>{"e8d8"}));
  EXPECT_EQ(RootBoard[SquareOf(4, 8)], BKing);
  ExpectSearchPositionFollowsGame();
}

TEST_F(PositionCommand, LinesAndWordsOfAnyLength) {
  std::string line = "position startpos moves";
  for (int i = 0; i < 4000; ++i) line += " zz9";  // 100 KB of unreadable words
  // The 50000-letter word and "xxx" are skipped like the " zz9" words, leaving only e2e4 and e7e5
  // played.
  line += " " + std::string(50000, 'e') + " e2e4 " + std::string(3, 'x') + " e7e5";
  Exec(line);
  EXPECT_EQ(Snapshot().moves, (std::vector<std::string>{"e2e4", "e7e5"}));
  ExpectSearchPositionFollowsGame();
}

TEST_F(PositionCommand, LongGamesGrowTheHistory) {
  // Knights out and back: 640 legal moves, more than three history growth steps.
  std::string line = "position startpos moves";
  for (int i = 0; i < 160; ++i) line += " g1f3 g8f6 f3g1 f6g8";
  Exec(line);
  // 160 rounds of four moves give 640 moves. Each round brings both knights home, so every move
  // stays legal.
  EXPECT_EQ(GameLength, 640);
  GameSnapshot s = Snapshot();
  EXPECT_EQ(s.moves.back(), "f6g8");
  // A new start position after the long game empties the history back to length 0.
  Exec("position startpos");
  EXPECT_EQ(GameLength, 0);
  ExpectSearchPositionFollowsGame();
}

TEST_F(PositionCommand, NoWordAfterPositionChangesNothing) {
  Exec("position startpos moves d2d4");
  GameSnapshot before = Snapshot();
  // "position" followed by nothing, or only by blanks, leaves the game exactly as it was.
  Exec("position");
  Exec("position    ");
  EXPECT_TRUE(Snapshot() == before);
}
