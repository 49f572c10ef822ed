/*
 * Tests the command interpreter. It covers which first words count as commands, splitting the line
 * in place, the stop, quit and debug commands, go and position during a search, the output sink,
 * and the info-string notes sent for words the interpreter cannot follow. The Interpreter fixture
 * resets the shared stop, next-best, search-mode and debug globals after each test, because they
 * persist between tests. InfoStrings collects notes through InfoStringFixture, and afterwards
 * restores the start position and the Intelligent style.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/engine_fixture.h"
#include "protocol/interpreter.h"
#include "protocol/run_command.h"
#include "search/search_control.h"

class Interpreter : public ::testing::Test {
 protected:
  void TearDown() override {
    StopFlag.store(0);
    NextBestFlag.store(0);
    SearchMode.store(SearchIdle);
    DebugSwitch = 0;
  }
};

TEST_F(Interpreter, ResultTellsWhetherTheFirstWordIsACommand) {
  struct Case {
    const char* line;
    int result;
  } cases[] = {
      {"", 0},        {"   ", 0},         {"Stop", 0},      {"stopp", 0},      {"xyzzy go", 0},
      {"isready", 1}, {"  isready  ", 1}, {"uci", 1},       {"ucinewgame", 1}, {"debug", 1},
      {"quit", 1},    {"stop now", 1},    {"ponderhit", 1}, {"position", 1},   {"setoption", 1},
  };
  // Only the first word is matched, after leading blanks, exactly and with case; later words never
  // change the result, and a null line returns 0.
  for (const Case& c : cases) EXPECT_EQ(Exec(c.line), c.result) << "'" << c.line << "'";
  EXPECT_EQ(ExecuteCommand(nullptr), 0);
}

TEST_F(Interpreter, TheLineIsSplitInPlace) {
  char line[] = "debug on";
  ExecuteCommand(line);
  // ExecuteCommand writes a terminator after the first word into the caller's buffer, so it must
  // be given writable memory.
  EXPECT_STREQ(line, "debug");
}

TEST_F(Interpreter, StopClearsNextBestAndSetsStop) {
  NextBestFlag.store(1);
  EXPECT_EQ(Exec("stop"), 1);
  EXPECT_EQ(NextBestFlag.load(), 0);
  EXPECT_EQ(StopFlag.load(), 1);
}

TEST_F(Interpreter, QuitStopsOnlyARunningSearch) {
  // While idle, quit leaves StopFlag untouched; it sets the flag only when a search mode such as
  // pondering is active.
  Exec("quit");
  EXPECT_EQ(StopFlag.load(), 0);
  SearchMode.store(SearchPondering);
  Exec("quit");
  EXPECT_EQ(StopFlag.load(), 1);
}

TEST_F(Interpreter, DebugSwitch) {
  const struct {
    const char* line;
    int32_t after;
  } steps[] = {{"debug on", 1}, {"debug", 1}, {"debug maybe", 1}, {"debug off", 0}, {"debug ON", 0}};
  for (const auto& step : steps) {
    Exec(step.line);
    // Only a lowercase "on" or "off" changes the switch. A bare debug, an unknown word or "ON"
    // keeps whatever value came before.
    EXPECT_EQ(DebugSwitch, step.after) << step.line;
  }
}

TEST_F(Interpreter, GoAndPositionAreIgnoredWhileSearching) {
  SearchMode.store(SearchThinking);
  EXPECT_EQ(Exec("go depth 3"), 1);
  EXPECT_EQ(SearchMode.load(), 1);  // no search ran: it would end idle
  EXPECT_EQ(Exec("position startpos"), 1);
}

TEST_F(Interpreter, OutputLineReachesTheSinkOnlyWhenOneIsSet) {
  static std::string received;
  received.clear();
  snprintf(OutputLine, OutputLineSize, "info test\n");
  SendOutputLine();
  EXPECT_EQ(received, "");
  // A lambda without captures converts to the plain function pointer OutputSink holds. The sink is
  // cleared afterwards so later tests no longer write into received.
  OutputSink = [](const char* text) { received = text; };
  SendOutputLine();
  OutputSink = nullptr;
  EXPECT_EQ(received, "info test\n");
}

// The interpreter names what it could not follow in "info string" lines of its output.
class InfoStrings : public InfoStringFixture {
 protected:
  void TearDown() override {
    InfoStringFixture::TearDown();
    Exec("position startpos");
    Exec("setoption name Style value Intelligent");
  }
};

TEST_F(InfoStrings, BadWordsAreNamedAndGoodCommandsStayQuiet) {
  struct Case {
    const char* line;
    std::vector<std::string> notes;  // the start of each expected note, in order
  } cases[] = {
      {"position", {"position: expected 'startpos' or 'fen'"}},
      {"position fen xyz", {"position: not a playable FEN"}},
      {"position fen 8/8/8/8/8/8/8/8 w - -", {"position: not a playable FEN"}},
      {"position banana moves e2e4", {"position: expected 'startpos' or 'fen', not 'banana'"}},
      {"position startpos moves e2e4 zz99 e7e5 e2e4",
       {"position: 'zz99' is not a legal move here", "position: 2 move words skipped"}},
      {"position startpos moves e2e4 e7e5", {}},
      {"setoption", {"setoption: no option name given"}},
      {"setoption name NoSuchOption value 3", {"setoption: unknown option 'NoSuchOption'"}},
      {"setoption name Hash value banana", {"setoption: 'Hash' does not take the value 'banana'"}},
      {"setoption name Clear Hash value x", {"setoption: 'Clear Hash' does not take the value 'x'"}},
      {"setoption name Ponder", {"setoption: 'Ponder' does not take the value ''"}},
      {"setoption name Style value Solid", {}},
      {"setoption name Clear Hash", {}},
      // A refused file is named once, with the reason.
      {"setoption name Learning File value /tmp", {"Learning File: '/tmp' cannot be written (Is a directory)"}},
      // The engine's own tablebase options: a bad value changes nothing, an accepted one
      // registers the tables again (none here).
      {"setoption name NalimovCache value 0", {"NalimovCache: '0' is not a size from 1 to 1024 MB; nothing changed"}},
      {"setoption name nalimovcache value 64kb", {"NalimovCache: '64kb' is not a size from 1 to 1024 MB"}},
      {"setoption name NalimovCache", {"NalimovCache: '' is not a size from 1 to 1024 MB"}},
      {"setoption name NalimovCache value 64", {"NalimovCache: no tablebases available"}},
      {"setoption name NalimovPath value <empty>", {"NalimovPath: no tablebases available"}},
      {"setoption name NalimovPath value", {"NalimovPath: no tablebases available"}},
      {"go depth 1 wtime abc", {"go: 'wtime' needs a number, not 'abc'"}},
      {"go depth 1 frobnicate", {"go: unknown word 'frobnicate' ignored"}},
      {"go depth 1 movetime", {"go: 'movetime' needs a number"}},
      {"go depth 1 searchmoves zz e2e5",
       {"go: searchmoves 'zz' is not a legal move", "go: searchmoves 'e2e5' is not a legal move",
        "go: no legal move among searchmoves"}},
      {"go depth 1 searchmoves e2e4 d2d4", {}},
      {"go depth 1 mate 3 nodes 500", {}},
  };
  // Each case starts from the start position with an empty note list. The notes must come in order
  // and each must begin with the expected text, so any detail after that start may vary; a good
  // command must leave no note at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Exec("position startpos");
    Notes().clear();
    Exec(c.line);
    ASSERT_EQ(Notes().size(), c.notes.size());
    for (size_t i = 0; i < c.notes.size(); ++i) EXPECT_EQ(Notes()[i].rfind(c.notes[i], 0), 0u) << Notes()[i];
  }
}

TEST_F(InfoStrings, LongWordsAreCutAndMatedRootsNamed) {
  Exec("setoption name NalimovPath value " + std::string(600, 'x'));
  ASSERT_EQ(Notes().size(), 1u);
  // A 600-character path list is over the 511 limit and is refused whole. A 5000-character move
  // word is named, cut to its first 40 characters.
  EXPECT_EQ(Notes()[0], "NalimovPath: a path list of 600 characters is longer than 511; nothing changed");
  Notes().clear();
  Exec("position startpos moves " + std::string(5000, 'a'));
  ASSERT_EQ(Notes().size(), 1u);
  EXPECT_EQ(Notes()[0], "position: '" + std::string(40, 'a') + "' is not a legal move here; skipped");
  // In both FENs Black is to move with no legal move, the first by queen mate and the second by
  // stalemate, and go names this once.
  for (const char* fen : {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
    SCOPED_TRACE(fen);
    Exec(std::string("position fen ") + fen);
    Notes().clear();
    Exec("go depth 3");
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0], "go: the position has no legal move");
  }
}
