// Searches with Syzygy tables: the root keeps the moves that hold its result, wins score in
// their own range below the mates, draws are held, the fifty-move rule option, the Nalimov
// tables decide where both families hold the root and agree with Syzygy where both answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/engine_fixture.h"
#include "api/startup.h"
#include "board/game.h"
#include "board/notation.h"
#include "base/engine_values.h"
#include "eval/prepare_root.h"
#include "protocol/interpreter.h"
#include "protocol/options.h"
#include "search/root/root_search.h"
#include "search/search.h"
#include "search/tablebase_search.h"
#include "tablebase/generated_tables.h"
#include "tablebase/syzygy.h"
#include "tablebase/syzygy_positions.h"

namespace {

// KRvK, White to move: ten rook moves win, Ka2 and three rook moves give the rook away.
const char* const RookKeepsTheWin = "8/8/8/8/8/8/2k5/K2R4 w - - 0 1";
// KBvKR, White a piece down: only Ke1 holds the draw.
const char* const BishopHolds = "8/8/8/3r4/8/3k4/8/2BK4 w - - 0 1";
// KQvKR: the king takes the rook, into a won KQvK.
const char* const KingTakesRook = "8/8/8/8/3k4/8/1r6/K6Q w - - 0 1";

class SyzygySearch : public InfoStringFixture {
 protected:
  void SetUp() override {
    if (!SyzygySupported()) GTEST_SKIP() << "built without libfathom";
    InfoStringFixture::SetUp();
    Run("setoption name Position Learning value false");
    Run(std::string("setoption name SyzygyPath value ") + SyzygyTestDir());
  }
  void TearDown() override {
    Run("setoption name SyzygyPath value <empty>");
    Run("setoption name Syzygy50MoveRule value true");
    Run("setoption name SyzygyProbeLimit value 7");
    Run("setoption name Position Learning value true");
    StartTablebases();
    InfoStringFixture::TearDown();
  }
  static void Run(const std::string& command) {
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    ExecuteCommand(line.data());
  }
  void Search(const char* fen, int depth) {
    Received = HostRecord{};
    Notes().clear();
    Run("ucinewgame");
    Run(std::string("position fen ") + fen);
    Run("go depth " + std::to_string(depth));
  }
  static std::string Note(const char* start) {
    for (const std::string& note : Notes())
      if (note.rfind(start, 0) == 0) return note;
    return "";
  }
  static std::string Text(Move move) {
    char buffer[16];
    MoveToText(buffer, move);
    return buffer + (buffer[0] == ' ');
  }
  static std::vector<std::string> RootMoves() {
    std::vector<std::string> moves;
    for (int i = 0; i < RootInfo.count; ++i) moves.push_back(Text(RootInfo.moves[i].move));
    std::sort(moves.begin(), moves.end());
    return moves;
  }
  // The moves of the given result class for the side to move, from the tables.
  static std::vector<std::string> MovesOfClass(const char* fen, int wdl) {
    Run(std::string("position fen ") + fen);
    LoadRootIntoPosition(EnginePosition);
    PlyState* root = PrepareRoot(EnginePosition, &GameHistory[GameLength]);
    static SyzygyRootResult result;
    EXPECT_TRUE(SyzygyProbeRoot(EnginePosition, root, 0, &result)) << fen;
    std::vector<std::string> moves;
    for (int i = 0; i < result.count; ++i)
      if (result.moves[i].wdl == wdl) moves.push_back(Text(result.moves[i].move));
    std::sort(moves.begin(), moves.end());
    return moves;
  }
};

TEST_F(SyzygySearch, PathAnswersWithTheLargestTables) {
  EXPECT_EQ(SyzygyLargest(), 4);
  Notes().clear();
  Run("setoption name SyzygyPath value /nonexistent:/also/missing");
  ASSERT_EQ(Notes().size(), 2u);
  EXPECT_NE(Notes()[0].find("'/nonexistent' is not a directory"), std::string::npos) << Notes()[0];
  EXPECT_EQ(Notes()[1], "Syzygy: no tables found");
  Notes().clear();
  Run(std::string("setoption name SyzygyPath value ") + SyzygyTestDir());
  EXPECT_EQ(Notes(), std::vector<std::string>{"Syzygy: tables of up to 4 pieces found"});
}

TEST_F(SyzygySearch, OptionsAreListedForTheProgramOnly) {
  char line[200];
  std::vector<std::string> program, host;
  for (int i = 0; OptionLine(i, ListedForUci, line, sizeof line); ++i) program.push_back(line);
  for (int i = 0; OptionLine(i, ListedForHost, line, sizeof line); ++i) host.push_back(line);
  for (const char* expected : {"option name SyzygyPath type string default <empty>",
                               "option name SyzygyProbeDepth type spin min 1 max 100 default 1",
                               "option name Syzygy50MoveRule type check default true",
                               "option name SyzygyProbeLimit type spin min 0 max 7 default 7"}) {
    EXPECT_NE(std::find(program.begin(), program.end(), expected), program.end()) << expected;
    for (const std::string& h : host) EXPECT_EQ(h.find("Syzygy"), std::string::npos) << h;
  }
  EXPECT_EQ(host.size(), 29u);
}

// Only the winning moves stay at the root, shortest distance to zero first, and the search
// plays one of them.
TEST_F(SyzygySearch, RootKeepsTheWinningMoves) {
  const std::vector<std::string> winning = MovesOfClass(RookKeepsTheWin, SyzygyWin);
  ASSERT_EQ(winning.size(), 10u);
  Search(RookKeepsTheWin, 8);
  EXPECT_EQ(Note("Syzygy:"), "Syzygy: win, 25 plies to zero (a capture, pawn move or mate); 10 of 14 moves keep it");
  EXPECT_EQ(RootMoves(), winning);
  EXPECT_NE(std::find(winning.begin(), winning.end(), Text(RootInfo.bestMove)), winning.end());
  EXPECT_GT(EnginePosition->search.tablebaseHits, 0);
}

// Once the game has come back to a position, a win keeps only its shortest way to the next
// zeroing move (here: to mate), so the engine cannot walk into a threefold repetition.
TEST_F(SyzygySearch, AfterARepetitionOnlyTheShortestWinsStay) {
  const char* const knightBishop = "8/8/8/4k3/8/8/8/KBN5 w - - 0 1";
  Search(knightBishop, 4);
  const std::vector<std::string> free = RootMoves();
  Received = HostRecord{};
  Notes().clear();
  Run("ucinewgame");
  Run(std::string("position fen ") + knightBishop + " moves b1c2 e5d6 c2b1 d6e5");
  Run("go depth 4");
  const std::vector<std::string> shortest = RootMoves();
  EXPECT_GT(free.size(), shortest.size());
  EXPECT_EQ(shortest, (std::vector<std::string>{"a1b2", "c1d3", "c1e2"})) << "the three with distance 58";
}

// Several lines: only the moves that keep the win are reported.
TEST_F(SyzygySearch, MultipleLinesShowOnlyTheMovesKept) {
  const std::vector<std::string> winning = MovesOfClass(RookKeepsTheWin, SyzygyWin);
  Run("setoption name MultiPV value 20");
  Search(RookKeepsTheWin, 5);
  Run("setoption name MultiPV value 1");
  std::vector<std::string> reported;
  for (const std::string& line : Received.lines) {
    const size_t pv = line.find(" pv ");
    if (line.find("depth 5 ") == std::string::npos || pv == std::string::npos) continue;
    reported.push_back(line.substr(pv + 4, 4));
  }
  std::sort(reported.begin(), reported.end());
  reported.erase(std::unique(reported.begin(), reported.end()), reported.end());
  EXPECT_EQ(reported, winning);
}

// A piece down, the only drawing move is played; without the ranking a search may lose.
TEST_F(SyzygySearch, DrawIsHeldAPieceDown) {
  ASSERT_EQ(MovesOfClass(BishopHolds, SyzygyDraw), std::vector<std::string>{"d1e1"});
  Search(BishopHolds, 8);
  EXPECT_EQ(Note("Syzygy:"), "Syzygy: draw; 1 of 8 moves keep it");
  EXPECT_EQ(Text(RootInfo.bestMove), "d1e1");
}

// A capture into a won table scores as a Syzygy win at its ply, below every mate and above
// every evaluation; a searched mate still scores as mate.
TEST_F(SyzygySearch, WinsScoreBelowTheMateRange) {
  Search(KingTakesRook, 6);
  EXPECT_EQ(Text(RootInfo.bestMove), "a1b2");
  EXPECT_GT(RootInfo.score, SyzygyWinFloor);
  EXPECT_LE(RootInfo.score, SyzygyWinScore);
  EXPECT_LT(RootInfo.score, MateThreshold);
  // Qxb8 is mate: the capture leads into a lost table position that is checkmate, and it
  // scores as mate.
  Search("1r5k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 6);
  EXPECT_EQ(Text(RootInfo.bestMove), "b1b8");
  EXPECT_GT(RootInfo.score, MateThreshold);
}

TEST_F(SyzygySearch, ScoresOfEachResult) {
  PlyState node{};
  node.ply = 5;
  node.side = White;
  node.material[White] = 500;
  node.material[Black] = 0;
  struct Case {
    int wdl;
    int rule;
    int score;
  } cases[] = {
      {SyzygyWin, 1, SyzygyWinScore - 5},
      {SyzygyLoss, 1, -(SyzygyWinScore - 5)},
      {SyzygyCursedWin, 1, 1},
      {SyzygyBlessedLoss, 1, 1},
      {SyzygyCursedWin, 0, SyzygyWinScore - 5},
      {SyzygyBlessedLoss, 0, -(SyzygyWinScore - 5)},
      {SyzygyDraw, 1, 1},
      {SyzygyNoResult, 1, NoTablebaseScore},
  };
  for (const Case& c : cases) {
    Syzygy50MoveRule = c.rule;
    EXPECT_EQ(SyzygyScore(c.wdl, &node), c.score) << c.wdl << " rule " << c.rule;
  }
  Syzygy50MoveRule = 1;
}

TEST_F(SyzygySearch, ProbeLimitZeroTurnsTheTablesOff) {
  Run("setoption name SyzygyProbeLimit value 0");
  Search(RookKeepsTheWin, 6);
  EXPECT_EQ(Note("Syzygy:"), "");
  EXPECT_EQ(EnginePosition->search.tablebaseHits, 0);
}

// Where the generated Nalimov tables hold the root too, their distance to mate decides and
// the Syzygy tables stay out of that search.
TEST_F(SyzygySearch, NalimovDecidesWhereBothHoldTheRoot) {
  static const char* const names[] = {"kqkr", "kqk"};
  const char* dir = GeneratedTablesDir(names, 2);
  ASSERT_NE(dir, nullptr) << GeneratedTablesError();
  ASSERT_EQ(RestartTablebases(dir, 4096), 4);
  Search("8/8/8/8/3k4/8/4r3/K6Q w - - 0 1", 8);
  EXPECT_EQ(Note("tablebase: "), "tablebase: +M34");
  EXPECT_EQ(Note("Syzygy:"), "");
  EXPECT_EQ(SyzygyPieceLimit, 0);
}

// Where both answer, the results agree: a Nalimov mate in n <= 50 is a Syzygy win, a longer
// one a win or a cursed win, a draw a draw, a loss a loss or a blessed loss.
TEST_F(SyzygySearch, NalimovAndSyzygyAgree) {
  // The tables other tests use too: the generated directory is shared by the test program.
  static const char* const names[] = {"kqkr", "kqk"};
  const char* dir = GeneratedTablesDir(names, 2);
  ASSERT_NE(dir, nullptr) << GeneratedTablesError();
  ASSERT_EQ(RestartTablebases(dir, 4096), 4);
  int compared = 0;
  for (const char* endgame : {"KQvKR", "KQvK"}) {
    for (const std::string& fen : RandomSyzygyFens(endgame, 250, 7)) {
      Run("position fen " + fen);
      LoadRootIntoPosition(EnginePosition);
      PlyState* root = PrepareRoot(EnginePosition, &GameHistory[GameLength]);
      const int nalimov = TimedTablebaseProbe(EnginePosition, root);
      const int syzygy = SyzygyProbeWdl(EnginePosition, root);
      if (nalimov == NoTablebaseScore || syzygy == SyzygyNoResult) continue;
      ++compared;
      if (nalimov == 0) {
        EXPECT_EQ(syzygy, SyzygyDraw) << fen;
      } else if (nalimov > 0) {
        const int moves = (MateScore - nalimov) / 2;
        if (moves <= 50) EXPECT_EQ(syzygy, SyzygyWin) << fen << " mate in " << moves;
        else EXPECT_TRUE(syzygy == SyzygyWin || syzygy == SyzygyCursedWin) << fen << " mate in " << moves;
      } else {
        EXPECT_TRUE(syzygy == SyzygyLoss || syzygy == SyzygyBlessedLoss) << fen;
      }
    }
  }
  EXPECT_GE(compared, 400);
}

}  // namespace
