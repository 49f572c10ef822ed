/*
 * Tests the export calls a host uses to set time controls, build the position line and read the
 * version and author. Each case checks HostRequest or PositionLine right after the call.
 */
#include <gtest/gtest.h>

#include <string>

#include "api/exports.h"
#include "kestrane.h"

// Each time function replaces the request of the one before: one time control at a time.
TEST(TimeExports, EachCallSetsOneTimeControl) {
  // In the cases, seconds become milliseconds (120 becomes 120000), a moves-to-go of 0 drops
  // LimitMovesToGo, negative times and increments become 0, and INT32_MAX seconds saturate at
  // INT32_MAX rather than overflowing.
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
  for (const Case& c : cases) {
    // A depth limit is set first, so each case shows that the time call replaces it.
    KestraneSetDepth(12);
    if (c.kind == 0) KestraneSetTime(c.a, c.b, c.c);
    else KestraneSetBlitz(c.a, c.b);
    EXPECT_EQ(HostRequest.given, c.given) << c.a << " " << c.b;
    EXPECT_EQ(HostRequest.movesToGo, c.movesToGo) << c.a << " " << c.b;
    // Both sides always get the same time and increment.
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(HostRequest.time[side], c.time) << c.a << " " << c.b;
      EXPECT_EQ(HostRequest.increment[side], c.increment) << c.a << " " << c.b;
    }
    EXPECT_FALSE(HostRequest.infinite);
  }
  // A depth on its own sets only LimitDepth, and SetInfinite then clears every limit bit.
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
  // The FEN form always ends in " moves", even when no moves follow.
  EXPECT_STREQ(PositionLine, "position fen 8/8/8/8/8/8/8/K1k5 w - - 0 1 moves");
}

TEST(TextExports, LongHostTextsAreTruncatedNotOverrun) {
  std::string fen(100000, 'p');
  KestraneSetPosition(fen.c_str());
  // The 100000-character FEN is cut to the buffer's last usable byte and still begins with the
  // command prefix.
  EXPECT_EQ(strlen(PositionLine), size_t(PositionLineSize - 1));
  EXPECT_EQ(std::string(PositionLine).rfind("position fen ppp", 0), 0u);

  KestraneSetStartPosition();
  // 3000 moves overflow the line; after that, even a 20000-character move leaves it at full length
  // without overrunning.
  for (int i = 0; i < 3000; ++i) KestraneEnterMove("e2e4");
  EXPECT_EQ(strlen(PositionLine), size_t(PositionLineSize - 1));
  KestraneEnterMove(std::string(20000, 'm').c_str());
  EXPECT_EQ(strlen(PositionLine), size_t(PositionLineSize - 1));
}

TEST(TextExports, VersionAndAuthor) {
  EXPECT_STREQ(KestraneGetVersion(), "Kestrane 9");
  EXPECT_GT(strlen(KestraneGetAuthor()), 0u);
}
