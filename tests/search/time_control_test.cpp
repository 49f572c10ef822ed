#include "search/time_control.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "board/position.h"
#include "protocol/options.h"
#include "search/root/root_search.h"
#include "search/search.h"
#include "search/search_control.h"
#include "search/search_request.h"

namespace {

// The time state of a search asked for the limits given, White to move.
void UseRequest(const SearchRequest& request) { SetSearchLimits(request, 0); }

void UseClock(int movesToGo, int timeLeft, int increment) {  // movesToGo -1: whole-game clock
  SearchRequest request{};
  request.given = LimitWhiteTime | (movesToGo >= 0 ? uint32_t(LimitMovesToGo) : 0u);
  request.time[0] = timeLeft;
  request.increment[0] = increment;
  request.movesToGo = movesToGo >= 0 ? movesToGo : 0;
  UseRequest(request);
}

void UseMoveTime(int ms) {
  SearchRequest request{};
  request.given = LimitMoveTime;
  request.moveTime = ms;
  UseRequest(request);
}

void UseDepth(int depth) { UseRequest(DepthRequest(depth)); }

void UseNodes(int64_t nodes) {
  SearchRequest request{};
  request.given = LimitNodes;
  request.nodes = nodes;
  UseRequest(request);
}

// Keeps the global time state of one test from leaking into the next.
class TimeControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PonderEnabled = 0;
    TimeUsage = 100;
    ZeroTimeControl();
  }
  void TearDown() override {
    PonderEnabled = 0;
    TimeUsage = 100;
    UseDepth(3);
    StopFlag.store(0);
    SearchMode.store(SearchIdle);
  }
};

struct ClockCase {
  const char* name;
  int movesToGo;  // -1: whole-game clock
  int timeLeft, increment, ponder, usage;
  int target, hardLimit;
};

TEST_F(TimeControlTest, AllocationFollowsTheClock) {
  const ClockCase cases[] = {
      {"one minute, no increment", -1, 60000, 0, 0, 100, 944, 14750},
      {"over a minute, no increment", -1, 120000, 0, 0, 100, 3740, 29750},
      {"ten seconds plus 0.1", -1, 10000, 100, 0, 100, 333, 2250},
      {"two minutes plus two seconds", -1, 120000, 2000, 0, 100, 7020, 29750},
      {"increment larger than a third of the clock", -1, 3000, 1500, 0, 100, 64, 500},
      {"40 moves in 5 minutes", 40, 300000, 0, 0, 100, 7142, 33214},
      {"40 moves in 5 minutes, pondering", 40, 300000, 0, 1, 100, 9375, 33214},
      {"9 moves in a minute, pondering: divided by 8.75", 9, 60000, 0, 1, 100, 6857, 16909},
      {"one move to go", 1, 10000, 0, 0, 100, 3333, 9000},
      {"movestogo 0 is a whole-game clock", 0, 60000, 2000, 0, 100, 2788, 14750},
      {"Time Usage 200 doubles the target only", -1, 60000, 0, 0, 200, 1888, 14750},
      {"a tiny target is raised to 28", -1, 1500, 0, 0, 100, 28, 125},
      {"the hard limit never reaches the end of the clock", -1, 500, 0, 0, 100, 28, 58},
      {"with 40 ms left the clock wins over the minimum", -1, 40, 0, 0, 100, 28, 10},
      {"a negative clock", -1, -5000, 0, 0, 100, 28, 0},
  };
  for (const ClockCase& c : cases) {
    PonderEnabled = c.ponder;
    TimeUsage = c.usage;
    if (c.movesToGo >= 0) {
      UseClock(c.movesToGo, c.timeLeft, c.increment);
    } else {
      UseClock(-1, c.timeLeft, c.increment);
    }
    AllocateTime();
    EXPECT_EQ(RootTime.target, c.target) << c.name;
    EXPECT_EQ(RootTime.allocated, c.target) << c.name;
    EXPECT_EQ(RootTime.hardLimit, c.hardLimit) << c.name;
    EXPECT_EQ(RootTime.extra, 0) << c.name;
    EXPECT_LE(RootTime.hardLimit, std::max(c.timeLeft, 0)) << c.name;
  }
}

TEST_F(TimeControlTest, PercentAfterAScoreChange) {
  UseClock(-1, 60000, 0);
  EXPECT_EQ(TimePercent(100), 25);  // the score rose: no more than usual
  EXPECT_EQ(TimePercent(9), 25);
  EXPECT_EQ(TimePercent(-100), 35);
  EXPECT_EQ(TimePercent(-600), 75);  // capped
  AllocateTime();
  EXPECT_EQ(LimitFromPercent(75), 44250);

  UseClock(40, 300000, 0);
  EXPECT_EQ(TimePercent(0), 85);
  EXPECT_EQ(TimePercent(300), 85);
  EXPECT_EQ(TimePercent(-500), 35);
  EXPECT_EQ(TimePercent(-5000), 15);
  AllocateTime();
  // 15%: more of the clock may go into this move.
  EXPECT_EQ(LimitFromPercent(15), (90 * 300000 - 39LL * 15 * 300000 / 42) / 100);
}

TEST_F(TimeControlTest, FixedModes) {
  UseMoveTime(1500);
  EXPECT_EQ(RootTime.mode, TimeFixedMove);
  EXPECT_EQ(RootTime.target, 1500);
  EXPECT_EQ(RootTime.hardLimit, 1500);
  EXPECT_EQ(RootTime.depthLimit, 99);

  AddExtraTime(77);
  GiveBackTime(77);
  UseDepth(12);
  EXPECT_EQ(RootTime.mode, TimeFixedDepth);
  EXPECT_EQ(RootTime.depthLimit, 12);
  EXPECT_EQ(RootTime.target, INT32_MAX);
  EXPECT_EQ(RootTime.hardLimit, INT32_MAX);
  EXPECT_EQ(RootTime.extra, 0);
  EXPECT_EQ(RootTime.allocated, 0);
  EXPECT_FALSE(InClockMode());
  EXPECT_FALSE(RootTime.analysis);

  UseRequest(InfiniteRequest());
  EXPECT_EQ(RootTime.depthLimit, 99);
  EXPECT_TRUE(RootTime.analysis);
}

// Every limit of a request applies at once: a GUI's clock is never dropped for another limit.
TEST_F(TimeControlTest, EveryLimitAppliesAtOnce) {
  SearchRequest request{};
  request.given = LimitWhiteTime | LimitDepth | LimitNodes | LimitMate;
  request.time[0] = 300;
  request.depth = 30;
  request.nodes = 7000;
  request.mate = 4;
  UseRequest(request);
  AllocateTime();
  EXPECT_TRUE(InClockMode());
  EXPECT_LE(RootTime.hardLimit, 300);
  EXPECT_EQ(RootTime.depthLimit, 30);
  EXPECT_EQ(RootTime.nodeLimit, 7000);
  EXPECT_EQ(RootTime.mateMoves, 4);

  // A move time given with a clock caps every budget of the clock.
  request.given = LimitWhiteTime | LimitMoveTime;
  request.time[0] = 600000;
  request.moveTime = 100;
  UseRequest(request);
  AllocateTime();
  EXPECT_EQ(RootTime.target, 100);
  EXPECT_EQ(RootTime.hardLimit, 100);

  // The other side's clock is not this side's: White to move has no clock here.
  request.given = LimitBlackTime | LimitDepth;
  UseRequest(request);
  EXPECT_FALSE(InClockMode());
  EXPECT_EQ(RootTime.depthLimit, 30);

  // Infinite leaves the clock aside but keeps the depth.
  request.given = LimitWhiteTime | LimitDepth;
  request.infinite = true;
  UseRequest(request);
  EXPECT_FALSE(InClockMode());
  EXPECT_EQ(RootTime.depthLimit, 30);
}

// The overhead comes off the clock once for every move still to play in the control (at most
// 50); the clock cap keeps one move's overhead in hand, and on a low clock a move takes less
// than the increment.
TEST_F(TimeControlTest, MoveOverheadComesOffTheClock) {
  struct Case {
    int movesToGo, timeLeft, increment, overhead;
    int target, hardLimit;
  } cases[] = {
      {-1, 60000, 0, 0, 944, 14750},     {-1, 60000, 0, 30, 920, 14750},  // (60000 - 50 x 30 - 1000) x 1.6 / 100
      {40, 300000, 0, 100, 7047, 33214},                                  // (300000 - 40 x 100) / 42
      {-1, 2000, 20, 100, 28, 250},  // an overhead larger than the clock: the least target
      {-1, 150, 0, 100, 28, 1},      // an overhead that eats the clock: the shortest search
      {-1, 400, 20, 100, 28, 35},    // a low clock: less than the increment, so it grows back
  };
  for (const Case& c : cases) {
    MoveOverhead = c.overhead;
    UseClock(c.movesToGo, c.timeLeft, c.increment);
    AllocateTime();
    EXPECT_EQ(RootTime.target, c.target) << c.timeLeft << " overhead " << c.overhead;
    EXPECT_EQ(RootTime.hardLimit, c.hardLimit) << c.timeLeft << " overhead " << c.overhead;
    EXPECT_LE(RootTime.clockCap, std::max(c.timeLeft - c.overhead, std::max(c.timeLeft / 4, 1)));
  }
  MoveOverhead = 0;
}

TEST_F(TimeControlTest, PonderHitOnlyLeavesPondering) {
  SearchMode.store(SearchPondering);
  RequestPonderHit();
  EXPECT_EQ(SearchMode.load(), SearchThinking);
  RequestPonderHit();
  EXPECT_EQ(SearchMode.load(), SearchThinking);
  SearchMode.store(SearchIdle);
  RequestPonderHit();
  EXPECT_EQ(SearchMode.load(), SearchIdle);
}

TEST_F(TimeControlTest, CalibrationSetsBothIntervals) {
  MeasureSpeed();
  EXPECT_GT(SpeedEstimate, 0);
  EXPECT_EQ(PollInterval, uint64_t(SpeedEstimate) / 4);
}

// Poll runs on a position of its own; only the node counter is read.
class PollTest : public TimeControlTest {
 protected:
  void SetUp() override {
    TimeControlTest::SetUp();
    pos = static_cast<Position*>(calloc(1, sizeof(Position)));
    ASSERT_NE(pos, nullptr);
    StartSearchClock();
    StopFlag.store(0);
    SearchMode.store(SearchThinking);
    NoTroubleFlag = 1;
    pos->search.rootDepth = 5;
    UseDepth(99);
    RootInfo.pondering = 0;
    RootInfo.singleMove = 0;
  }
  void TearDown() override {
    free(pos);
    UseDepth(99);
    NoTroubleFlag = 1;
    RootInfo.pondering = RootInfo.singleMove = 0;
    TimeControlTest::TearDown();
  }
  Position* pos = nullptr;
};

// A node limit stops the search once reached, without waiting for a clock check; at depth
// one with the first move in trouble it takes eight times the nodes.
TEST_F(PollTest, NodeLimitStopsOnceReached) {
  const struct {
    int rootDepth;
    int32_t noTrouble;
    uint64_t needed;
  } cases[] = {{5, 1, 1000}, {1, 0, 8000}};
  for (const auto& c : cases) {
    UseNodes(1000);
    StopFlag.store(0);
    pos->search.rootDepth = c.rootDepth;
    NoTroubleFlag = c.noTrouble;
    pos->nodeCount = c.needed - 1;
    Poll(pos);
    EXPECT_EQ(StopFlag.load(), 0) << c.needed;
    if (c.noTrouble) { EXPECT_GT(pos->search.nextPollPoint, pos->nodeCount); }
    pos->nodeCount = c.needed;
    Poll(pos);
    EXPECT_EQ(StopFlag.load(), 1) << c.needed;
  }
}

TEST_F(PollTest, HardLimitAppliesOnlyWhileThinkingPastDepthFour) {
  UseMoveTime(0);
  pos->search.rootDepth = 4;
  Poll(pos);
  EXPECT_EQ(StopFlag.load(), 0);
  SearchMode.store(SearchPondering);
  pos->search.rootDepth = 5;
  Poll(pos);
  EXPECT_EQ(StopFlag.load(), 0) << "a ponder search ignores the clock";
  SearchMode.store(SearchThinking);
  Poll(pos);
  EXPECT_EQ(StopFlag.load(), 1);
}

TEST_F(PollTest, NearlyEmptyClockStopsEvenAShallowIteration) {
  UseClock(-1, 20, 0);
  AllocateTime();
  pos->search.rootDepth = 2;
  SearchStartTick -= 100;  // the search began 100 ms ago
  Poll(pos);
  EXPECT_EQ(StopFlag.load(), 1);
}

TEST_F(PollTest, PonderHitOnASingleMoveStopsAtOnce) {
  UseMoveTime(100000);
  RootInfo.pondering = 1;
  RootInfo.singleMove = 1;
  SearchMode.store(SearchPondering);
  Poll(pos);
  EXPECT_EQ(StopFlag.load(), 0);
  RequestPonderHit();
  Poll(pos);
  EXPECT_EQ(StopFlag.load(), 1);
  EXPECT_EQ(RootInfo.pondering, 0);
}

TEST_F(PollTest, PonderHitWithTheTimeUsedStopsOnTheFirstMove) {
  UseMoveTime(0);
  RootInfo.pondering = 1;
  RootInfo.searchingFirstMove = 0;
  pos->search.rootDepth = 3;
  SearchMode.store(SearchThinking);
  CheckPonderHit();
  EXPECT_EQ(StopFlag.load(), 0) << "not on a later root move";
  RootInfo.pondering = 1;
  RootInfo.searchingFirstMove = 1;
  CheckPonderHit();
  EXPECT_EQ(StopFlag.load(), 1);
}

}  // namespace
