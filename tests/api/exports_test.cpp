/*
 * Drives the engine's exports on an engine the fixture starts once. It covers analyse calls with
 * their ponder, MultiPV and next-best behaviour, the request each time setter leaves in
 * HostRequest, and the texts kept in PositionLine. Searches run at depth 1 from the start
 * position, and ponder searches are ended by a helper thread's stop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "api/engine_fixture.h"
#include "api/exports.h"
#include "api/startup.h"
#include "board/notation.h"
#include "kestrane.h"
#include "protocol/interpreter.h"
#include "protocol/options.h"
#include "search/learning/position_learning.h"
#include "search/root/root_search.h"
#include "search/search_control.h"

class Analyse : public EngineFixture {
 protected:
  // Restores the start-up values of the globals changed here, so results don't depend on test
  // order.
  void TearDown() override {
    MultiPV = 1;
    PonderEnabled = 1;
    LastAnalysePondered = 1;
  }

  // One search from the start position at depth 1.
  static int32_t SearchStart(int ponder, int lines) {
    KestraneSetStartPosition();
    KestraneSetDepth(1);
    return KestraneAnalyse(ponder, lines);
  }
};

// Stops a ponder search from another thread, as a host does when the opponent moves.
static int32_t PonderThenStop(int lines) {
  std::atomic<bool> done{false};
  // Sends a stop every 20 ms while SearchMode is nonzero and polls until done is set after
  // KestraneAnalyse returns.
  std::thread stopper([&] {
    while (!done.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (SearchMode.load() != 0) KestraneStopAnalyse();
    }
  });
  KestraneSetStartPosition();
  KestraneSetDepth(1);
  int32_t result = KestraneAnalyse(1, lines);
  done.store(true);
  stopper.join();
  return result;
}

TEST_F(Analyse, PonderOptionFollowsTheHostsPondering) {
  LastAnalysePondered = 1;  // as after start-up
  PonderEnabled = 1;
  struct Step {
    int ponder;
    int32_t enabledAfter;
  } steps[] = {{0, 1}, {0, 0}, {0, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 1}, {1, 1}, {0, 1}};
  for (const Step& step : steps) {
    if (step.ponder) EXPECT_EQ(PonderThenStop(1), 1);
    else EXPECT_EQ(SearchStart(0, 1), 1);
    EXPECT_EQ(PonderEnabled, step.enabledAfter);
    EXPECT_EQ(LastAnalysePondered, step.ponder);
  }
}

TEST_F(Analyse, LinesArgumentSetsMultiPVWithoutARangeCheck) {
  SearchStart(0, 30);
  EXPECT_EQ(MultiPV, 30);
  SearchStart(0, 1);
  EXPECT_EQ(MultiPV, 1);
}

TEST_F(Analyse, ConsumesThePositionLineAndKeepsTheGoParameters) {
  SearchStart(0, 1);
  EXPECT_STREQ(PositionLine, "");
  EXPECT_EQ(HostRequest.given, uint32_t(LimitDepth));
  EXPECT_EQ(HostRequest.depth, 1);
}

TEST_F(Analyse, TheHostAlwaysReceivesALine) {
  static std::string output;
  OutputSink = [](const char* text) { output += text; };
  SearchStart(0, 1);
  OutputSink = nullptr;
  ASSERT_GE(Received.lines.size(), 1u);
  EXPECT_EQ(SearchMode.load(), 0);
  // The interpreter's own answer names the same best move as the last line.
  size_t bestAt = output.rfind("bestmove ");
  ASSERT_NE(bestAt, std::string::npos);
  // Takes the move between "bestmove " and the next space or newline: "bestmove e2e4\n" gives
  // "e2e4".
  std::string best = output.substr(bestAt + 9, output.find_first_of(" \n", bestAt + 9) - bestAt - 9);
  EXPECT_EQ(output.back(), '\n');
  EXPECT_NE(Received.lines.back().find(best), std::string::npos) << Received.lines.back() << " / " << output;
  Received = HostRecord{};
  EXPECT_EQ(PonderThenStop(1), 1);
  EXPECT_GE(Received.lines.size(), 1u);
  EXPECT_EQ(SearchMode.load(), 0);
}

static int BestMoveAnswers;

static std::string FirstBestMove;

static void CountBestMoves(const char* text) {
  if (strncmp(text, "bestmove", 8) != 0) return;
  // Keeps the leading space and cuts any ponder tail: "bestmove e2e4 ponder e7e5\n" gives 17
  // characters less 12, " e2e4".
  if (++BestMoveAnswers == 1)
    FirstBestMove = std::string(
        text + 8, strcspn(text + 8, "\n") - (strstr(text, " ponder") ? strlen(strstr(text, " ponder")) - 1 : 0));
}

TEST_F(Analyse, NextBestRunsOneMoreSearchOverTheRemainingMoves) {
  BestMoveAnswers = 0;
  OutputSink = CountBestMoves;
  Received.onLine = [](const char*) {
    // Calling next-best from the line callback, at the first line only, reaches the search while
    // it still runs.
    if (Received.lines.size() == 1) KestraneNextBest();
  };
  SearchStart(0, 1);
  OutputSink = nullptr;
  EXPECT_EQ(BestMoveAnswers, 2);
  EXPECT_EQ(NextBestFlag.load(), 0);
  // The second search was restricted to every start-position move but the first search's
  // best one.
  std::string expected;
  for (int i = 0; i < RootInfo.count; ++i) {
    char text[16];
    MoveToText(text, RootInfo.moves[i].move);
    expected += text;
  }
  // One space per move text: 19 root moves, the start position's 20 without the dropped one.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), ' '), 19) << expected;
  // Appending a space to both sides matches only a whole move text, not a longer one beginning
  // with it.
  EXPECT_EQ((expected + " ").find(FirstBestMove + " "), std::string::npos) << FirstBestMove << " in" << expected;
}

TEST_F(Analyse, StopAfterNextBestEndsTheAnalysis) {
  BestMoveAnswers = 0;
  OutputSink = CountBestMoves;
  Received.onLine = [](const char*) {
    if (Received.lines.size() == 1) {
      KestraneNextBest();
      // Stop right after next-best leaves a single bestmove answer.
      KestraneStopAnalyse();
    }
  };
  SearchStart(0, 1);
  OutputSink = nullptr;
  EXPECT_EQ(BestMoveAnswers, 1);
}

// Each time function replaces the request of the one before: one time control at a time.
TEST(TimeExports, EachCallSetsOneTimeControl) {
  struct Case {
    int kind;  // 0 SetTime, 1 SetBlitz
    int a, b, c;
    uint32_t given;
    int32_t movesToGo, time, increment;
  } cases[] = {
      {0, 40, 120, 0, LimitWhiteTime | LimitBlackTime | LimitMovesToGo, 40, 120000, 0},
      {0, 0, 60, 2, LimitWhiteTime | LimitBlackTime, 0, 60000, 2000},
      {0, 1, -5, -1, LimitWhiteTime | LimitBlackTime | LimitMovesToGo, 1, 0, 0},  // no time left
      {1, 300, 0, 0, LimitWhiteTime | LimitBlackTime, 0, 300000, 0},
      {1, 300, 5, 0, LimitWhiteTime | LimitBlackTime, 0, 300000, 5000},
      {0, INT32_MAX, INT32_MAX, INT32_MIN, LimitWhiteTime | LimitBlackTime | LimitMovesToGo, INT32_MAX, INT32_MAX, 0},
  };
  // SetTime(moves, seconds, increment) and SetBlitz(seconds, increment) give both sides the same
  // milliseconds; movesToGo is flagged only when nonzero, negative values become 0, and INT32_MAX
  // seconds stays INT32_MAX instead of wrapping.
  for (const Case& c : cases) {
    // A depth limit set first shows that each time call replaces the whole request rather than
    // adding to it.
    KestraneSetDepth(12);
    if (c.kind == 0) KestraneSetTime(c.a, c.b, c.c);
    else KestraneSetBlitz(c.a, c.b);
    EXPECT_EQ(HostRequest.given, c.given) << c.a << " " << c.b;
    EXPECT_EQ(HostRequest.movesToGo, c.movesToGo) << c.a << " " << c.b;
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(HostRequest.time[side], c.time) << c.a << " " << c.b;
      EXPECT_EQ(HostRequest.increment[side], c.increment) << c.a << " " << c.b;
    }
    EXPECT_FALSE(HostRequest.infinite);
  }
  // SetDepth leaves only the depth flag; SetInfinite clears every flag and marks the search
  // infinite.
  KestraneSetDepth(12);
  EXPECT_EQ(HostRequest.given, uint32_t(LimitDepth));
  EXPECT_EQ(HostRequest.depth, 12);
  KestraneSetInfinite();
  EXPECT_EQ(HostRequest.given, 0u);
  EXPECT_TRUE(HostRequest.infinite);
}

TEST(TextExports, PositionLineAndMoves) {
  KestraneSetStartPosition();
  KestraneEnterMove("e2e4");
  KestraneEnterMove("e7e5");
  EXPECT_STREQ(PositionLine, "position startpos moves e2e4 e7e5");
  KestraneSetPosition("8/8/8/8/8/8/8/K1k5 w - - 0 1");
  // The FEN form carries a trailing " moves" with no move after it.
  EXPECT_STREQ(PositionLine, "position fen 8/8/8/8/8/8/8/K1k5 w - - 0 1 moves");
}

TEST(TextExports, LongHostTextsAreTruncatedNotOverrun) {
  std::string fen(100000, 'p');
  KestraneSetPosition(fen.c_str());
  // A 100000-character FEN keeps PositionLineSize - 1 characters, and the start of the line
  // survives.
  EXPECT_EQ(strlen(PositionLine), size_t(PositionLineSize - 1));
  EXPECT_EQ(std::string(PositionLine).rfind("position fen ppp", 0), 0u);

  KestraneSetStartPosition();
  // Moves are appended as text until the line is full; later moves, even a 20000-character one,
  // leave its length unchanged.
  for (int i = 0; i < 3000; ++i) KestraneEnterMove("e2e4");
  EXPECT_EQ(strlen(PositionLine), size_t(PositionLineSize - 1));
  KestraneEnterMove(std::string(20000, 'm').c_str());
  EXPECT_EQ(strlen(PositionLine), size_t(PositionLineSize - 1));
}

TEST(TextExports, VersionAndAuthor) {
  EXPECT_STREQ(KestraneGetVersion(), "Kestrane 9");
  EXPECT_GT(strlen(KestraneGetAuthor()), 0u);
}
