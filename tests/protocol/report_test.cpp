/*
 * Tests the text and callbacks that ReportLine, ReportRootMove, SelectiveDepth and ReportSearchEnd
 * produce for the host. The fixture installs recording callbacks in HostCallbacks, points
 * EnginePosition at a zeroed Position with no variation, and switches Reports to
 * InterpreterReports. Every global it changes is saved first and restored in TearDown. Each
 * callback appends to the shared Heard record, which SetUp resets, so a test reads back only the
 * calls its own reports caused.
 */
#include "protocol/report.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/position.h"
#include "protocol/interpreter.h"
#include "protocol/options.h"
#include "search/search.h"
#include "search/search_control.h"

namespace {

// One vector per callback. lines and lineScores are pushed together, so their entries pair up by
// index.
struct Heard {
  std::vector<std::string> lines;
  std::vector<int> lineScores;
  std::vector<std::pair<int, int>> depths;
  std::vector<std::string> currentMoves;
  std::vector<uint64_t> nodes;
};
Heard heard;

// The node count arrives as two 32-bit halves; shifting high left by 32 and OR-ing in low rebuilds
// it, so high 0 and low 5000 give 5000. The third argument is ignored.
void KESTRANE_CDECL OnNodes(uint32_t low, uint32_t high, int32_t) { heard.nodes.push_back(uint64_t(high) << 32 | low); }
void KESTRANE_CDECL OnDepth(int32_t d, int32_t s) { heard.depths.push_back({d, s}); }
void KESTRANE_CDECL OnMove(const char* m, int32_t, int32_t) { heard.currentMoves.push_back(m); }
void KESTRANE_CDECL OnLine(const char* line, int32_t score) {
  heard.lines.push_back(line);
  heard.lineScores.push_back(score);
}

// A bare position (no variation to walk) and a host that records every call.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // calloc zeroes the Position, so nodeCount, silent and every ply's move start at 0: no nodes
    // and no variation below the root.
    pos = static_cast<Position*>(calloc(1, sizeof(Position)));
    ASSERT_NE(pos, nullptr);
    // Each global is saved before it is overwritten, so TearDown can restore what the rest of the
    // suite had.
    savedHost = HostCallbacks;
    savedEngine = EnginePosition;
    savedRoot = ReportRootNode;
    savedReports = Reports;
    Reports = InterpreterReports;
    // Only the nodes, depth, move and line callbacks are set; the first slot and the last two stay
    // null.
    HostCallbacks = KestraneCallbacks{nullptr, OnNodes, OnDepth, OnMove, OnLine, nullptr, nullptr};
    EnginePosition = pos;
    ReportRootNode = nullptr;
    MultiPV = 1;
    heard = Heard{};
  }
  void TearDown() override {
    HostCallbacks = savedHost;
    EnginePosition = savedEngine;
    ReportRootNode = savedRoot;
    Reports = savedReports;
    MultiPV = 1;
    free(pos);
  }
  // The line up to its variation.
  std::string Report(int score, int bound, int elapsed = 0, int depth = 5) {
    // Clearing first means an empty list afterwards shows that this call sent no line, which the
    // helper returns as "(nothing)".
    heard.lines.clear();
    ReportLine(pos, 0, 1, depth, 1, elapsed, score, bound);
    if (heard.lines.empty()) return "(nothing)";
    const std::string& line = heard.lines.back();
    // Cutting at "hashfull" drops the hash figure and the variation. If "hashfull" is absent, find
    // gives npos and substr keeps the whole line.
    return line.substr(0, line.find("hashfull"));
  }
  Position* pos = nullptr;
  KestraneCallbacks savedHost;
  Position* savedEngine = nullptr;
  PlyState* savedRoot = nullptr;
  SearchReports savedReports{};
};

TEST_F(ReportTest, ScoreTexts) {
  struct Case {
    int score, bound;
    const char* text;
    int hostScore;
  };
  // The expected mate counts follow (30000 - |score| + 1) / 2: 29999 gives 1, 29500 gives 250,
  // -29998 gives -1 and -30000 gives -0. The host score shifts mate scores outward by 2767 (29999
  // becomes 32766), while 29000 and -29000 pass unchanged.
  const Case cases[] = {
      {29999, BoundExact, "info depth 5 seldepth 5 time 0 score mate 1 ", 32766},
      {-30000, BoundExact, "info depth 5 seldepth 5 time 0 score mate -0 ", -32767},
      {-29998, BoundExact, "info depth 5 seldepth 5 time 0 score mate -1 ", -32765},
      {29500, BoundExact, "info depth 5 seldepth 5 time 0 score mate 250 lowerbound ", 32267},
      {-29500, BoundExact, "info depth 5 seldepth 5 time 0 score mate -250 upperbound ", -32267},
      {29000, BoundExact, "info depth 5 seldepth 5 time 0 score cp 29000 ", 29000},
      {-29000, BoundExact, "info depth 5 seldepth 5 time 0 score cp -29000 ", -29000},
      {31, BoundLower, "info depth 5 seldepth 5 time 0 score cp 31 lowerbound ", 31},
      {-7, BoundUpper, "info depth 5 seldepth 5 time 0 score cp -7 upperbound ", -7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Report(c.score, c.bound), c.text) << c.score;
    EXPECT_EQ(heard.lineScores.back(), c.hostScore) << c.score;
  }
  EXPECT_EQ(LineSentToHost, 1);
}

TEST_F(ReportTest, NodesAndSpeed) {
  // With time 0 no nps is printed. With 250 ms, 5000 * 1000 / 250 gives nps 20000.
  pos->nodeCount = 5000;
  EXPECT_EQ(Report(12, BoundExact, 0), "info depth 5 seldepth 5 time 0 score cp 12 nodes 5000 ")
      << "no speed without time";
  EXPECT_EQ(heard.nodes.back(), 5000u);
  EXPECT_EQ(Report(12, BoundExact, 250), "info depth 5 seldepth 5 time 250 score cp 12 nodes 5000 nps 20000 ");
  // With no nodes, neither nodes nor nps appear, even though time is set.
  pos->nodeCount = 0;
  EXPECT_EQ(Report(12, BoundExact, 250), "info depth 5 seldepth 5 time 250 score cp 12 ");
  // 2^40 nodes in 1 ms would far exceed the 32-bit range, so the result stops at INT32_MAX.
  EXPECT_EQ(NodesPerSecond(uint64_t(1) << 40, 1), INT32_MAX) << "saturates instead of overflowing";
}

TEST_F(ReportTest, LineEndsWithTheVariation) {
  ReportLine(pos, 0, 1, 3, 1, 0, 0, BoundExact);
  ASSERT_EQ(heard.lines.size(), 1u);
  const std::string& line = heard.lines[0];
  // Steps past "hashfull " and its digits. The next three characters must be " pv", so the
  // variation follows the hash figure directly.
  size_t at = line.find("hashfull ");
  ASSERT_NE(at, std::string::npos) << line;
  at += 9;
  while (at < line.size() && isdigit(static_cast<unsigned char>(line[at]))) at++;
  EXPECT_EQ(line.substr(at, 3), " pv") << line;
  // Depth and selective depth are both 3, because the zeroed position has no moves below the root.
  EXPECT_EQ(heard.depths.back(), std::make_pair(3, 3));
}

TEST_F(ReportTest, MultiLineStartsWithDepthAndCarriesItsRank) {
  MultiPV = 2;
  // With MultiPV 2 the line starts at "depth" with no "info" word, and ReportedLineRank keeps the
  // rank 2 passed in.
  ReportLine(pos, 0, 2, 6, 2, 0, -15, BoundExact);
  ASSERT_EQ(heard.lines.size(), 1u);
  EXPECT_EQ(heard.lines[0].rfind("depth 6 seldepth 6 time 0 score cp -15 ", 0), 0u) << heard.lines[0];
  EXPECT_EQ(ReportedLineRank, 2);
}

TEST_F(ReportTest, IterationTagAndSilentPositionSendNothing) {
  // Passing IterationDoneTag as the rank sends no line and no depth; a silent position sends
  // neither.
  ReportLine(pos, 0, 1, 6, IterationDoneTag, 0, 10, BoundExact);
  pos->silent = 1;
  ReportLine(pos, 0, 1, 6, 1, 0, 10, BoundExact);
  EXPECT_TRUE(heard.lines.empty());
  EXPECT_TRUE(heard.depths.empty());
}

TEST_F(ReportTest, RootMoveFromDepthEight) {
  // At depth 7 neither a current move nor a depth is reported.
  ReportRootMove(pos, 7, 1, 20, 0);
  EXPECT_TRUE(heard.currentMoves.empty());
  EXPECT_TRUE(heard.depths.empty());
  pos->silent = 1;
  ReportRootMove(pos, 30, 1, 20, 0);
  pos->silent = 0;
  EXPECT_TRUE(heard.currentMoves.empty()) << "a silent position reports nothing";

  // The line of the deepest search reaches ply 45.
  for (int ply = 1; ply <= 45; ++ply) pos->plies[ply].move = 1;
  // Plies 1 through 45 hold moves, so the selective depth is 45 and depth 40 reports (40, 45).
  ReportRootMove(pos, 40, 1, 20, 0);
  EXPECT_EQ(heard.currentMoves.size(), 1u);
  ASSERT_EQ(heard.depths.size(), 1u);
  EXPECT_EQ(heard.depths[0], std::make_pair(40, 45));

  // These root moves each report a current move, but the selective depth stays 45, so no further
  // depth call is made.
  ReportRootMove(pos, 40, 2, 20, 0);
  ReportRootMove(pos, 41, 3, 20, 0);
  EXPECT_EQ(heard.currentMoves.size(), 3u);
  EXPECT_EQ(heard.depths.size(), 1u) << "same selective depth: no new depth report";

  for (int ply = 46; ply <= 50; ++ply) pos->plies[ply].move = 1;
  // Extending the line to ply 50 raises the selective depth, so this report sends (42, 50).
  ReportRootMove(pos, 42, 1, 20, 0);
  ASSERT_EQ(heard.depths.size(), 2u);
  EXPECT_EQ(heard.depths[1], std::make_pair(42, 50));
}

TEST_F(ReportTest, SelectiveDepthCountsTheLineBelowTheRoot) {
  // The result is the larger of the given depth and the last ply below the root that holds a move.
  // That gives 6 with no moves, 9 with plies 1 to 9 filled, and 12 when the depth exceeds the
  // line. Filling every ply below MaxPly gives 99.
  EXPECT_EQ(SelectiveDepth(pos, 6), 6);
  for (int ply = 1; ply <= 9; ++ply) pos->plies[ply].move = 1;
  EXPECT_EQ(SelectiveDepth(pos, 6), 9);
  EXPECT_EQ(SelectiveDepth(pos, 12), 12);
  for (int ply = 1; ply < MaxPly; ++ply) pos->plies[ply].move = 1;
  EXPECT_EQ(SelectiveDepth(pos, 6), 99);
}

TEST_F(ReportTest, SearchEndGivesTheNodeCount) {
  pos->nodeCount = 123456;
  // The node count 123456 goes out through the nodes callback only, with no information line.
  ReportSearchEnd(pos, 0, 0);
  ASSERT_EQ(heard.nodes.size(), 1u);
  EXPECT_EQ(heard.nodes[0], 123456u);
  EXPECT_TRUE(heard.lines.empty()) << "the final report is no information line";
}

}  // namespace
