/*
 * Checks the precomputed board tables from geometry.h against hand-worked squares, using 1-based
 * square numbers (a1 = 1, h8 = 64) and zero-terminated byte lists. The helpers turn square names
 * and table lists into vectors, so each comparison checks contents and order together. One test
 * rebuilds every table and expects the same bytes, so building the tables gives the same result
 * each time.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "board/geometry.h"
#include "board/position.h"
#include "board/notation.h"

namespace {

// Square number from its name: the file letter gives 1..8 and each rank adds 8, so "e4" gives 5 +
// 8 * 3 = 29; 0 is never a board square.
int Sq(const char* name) { return (name[0] - 'a' + 1) + 8 * (name[1] - '1'); }

// Reads entries until the first zero byte, so a list never holds square 0 and an empty list is a
// lone zero.
std::vector<int> ListOf(const uint8_t* list) {
  std::vector<int> squares;
  for (; *list; list++) squares.push_back(*list);
  return squares;
}

std::vector<int> Squares(std::initializer_list<const char*> names) {
  std::vector<int> squares;
  for (const char* n : names) squares.push_back(Sq(n));
  return squares;
}

// Squares that fall off the board are dropped without reordering the rest, so a1's king list keeps
// the offset order b1, b2, a2.
TEST(Geometry, TargetListsKeepOffsetOrder) {
  EXPECT_EQ(ListOf(KingTargets[Sq("a1")]), Squares({"b1", "b2", "a2"}));
  EXPECT_EQ(ListOf(KnightTargets[Sq("a1")]), Squares({"c2", "b3"}));
  EXPECT_EQ(ListOf(KnightTargets[Sq("e4")]), Squares({"c3", "g3", "d2", "f2", "g5", "c5", "f6", "d6"}));
  EXPECT_EQ(ListOf(PawnCaptureTargets[0][Sq("a2")]), Squares({"b3"}));
  EXPECT_EQ(ListOf(PawnCaptureTargets[1][Sq("e7")]), Squares({"d6", "f6"}));
  EXPECT_TRUE(ListOf(PawnCaptureTargets[0][Sq("e8")]).empty());
}

// The first index picks the origin and the second the square reached so far; [0] is the next
// square of the walk and [1] the first square of the next ray, which skips a blocked ray. From a1
// the rook walk climbs the a-file, turns to b1 after a8, and ends with 0 after h1; at c1 it is
// already on its last ray, so [1] is 0.
TEST(Geometry, SliderWalks) {
  EXPECT_EQ(WalkStep[RookWalk][Sq("a1")][Sq("a1")][0], Sq("a2"));
  EXPECT_EQ(WalkStep[RookWalk][Sq("a1")][Sq("a8")][0], Sq("b1"));
  EXPECT_EQ(WalkStep[RookWalk][Sq("a1")][Sq("h1")][0], 0);
  EXPECT_EQ(WalkStep[RookWalk][Sq("a1")][Sq("a5")][1], Sq("b1"));
  EXPECT_EQ(WalkStep[RookWalk][Sq("a1")][Sq("c1")][1], 0);
  // Queen from d4 starts up-left: c5, b6, a7, then up: d5.
  EXPECT_EQ(WalkStep[QueenWalk][Sq("d4")][Sq("d4")][0], Sq("c5"));
  EXPECT_EQ(WalkStep[QueenWalk][Sq("d4")][Sq("a7")][0], Sq("d5"));
  EXPECT_EQ(WalkStep[QueenWalk][Sq("d4")][Sq("b6")][1], Sq("d5"));
}

// Every walk visits each square a slider reaches on an empty board exactly once.
TEST(Geometry, WalksCoverTheEmptyBoardReach) {
  for (int kind = 0; kind < 3; kind++) {
    // Walk kinds 0, 1 and 2 are checked against attack codes 7, 6 and 5.
    int code = 7 - kind;
    for (int o = 1; o <= 64; o++) {
      std::set<int> seen;
      // A repeated square makes the set insert fail, and the walk ends at 0.
      for (int s = WalkStep[kind][o][o][0]; s != 0; s = WalkStep[kind][o][s][0]) EXPECT_TRUE(seen.insert(s).second);
      for (int t = 1; t <= 64; t++) {
        // The expected reach is every other square whose line kind shares a bit with the code's
        // attack bits.
        bool reach = t != o && (AttackKindBits[code] & LineKindOf(o, t)) != 0;
        EXPECT_EQ(seen.count(t) == 1, reach) << kind << " " << o << " " << t;
      }
    }
  }
}

// StepBetween is the signed index step from the first square towards the second, or 0 off a line:
// e1 (5) to e8 (61) steps by 8. Squares next to each other get extra line-kind bits on top of
// their line's bits.
TEST(Geometry, StepBetweenAndLineKinds) {
  EXPECT_EQ(StepBetween[Sq("e1")][Sq("e8")], 8);
  EXPECT_EQ(StepBetween[Sq("h8")][Sq("a1")], -9);
  EXPECT_EQ(StepBetween[Sq("a1")][Sq("b3")], 0);
  EXPECT_EQ(StepBetween[Sq("h1")][Sq("a8")], 7);
  EXPECT_EQ(StepBetween[Sq("a8")][Sq("h1")], -7);
  EXPECT_EQ(StepBetween[Sq("h4")][Sq("a4")], -1);
  EXPECT_EQ(LineKindOf(Sq("a1"), Sq("h8")), 0x10 | 0x40);
  EXPECT_EQ(LineKindOf(Sq("e4"), Sq("f6")), 8);
  EXPECT_EQ(LineKindOf(Sq("e4"), Sq("f5")), 1 | 2 | 0x10 | 0x40);
  EXPECT_EQ(LineKindOf(Sq("e4"), Sq("d3")), 1 | 4 | 0x10 | 0x40);
  EXPECT_EQ(LineKindOf(Sq("a1"), Sq("a8")), 0x20 | 0x40);
  EXPECT_EQ(LineKindOf(Sq("h1"), Sq("a2")), 0);  // no wrap across the edge
}

// The list runs from the first square away from the second and stops at the edge: from d4 seen
// from a1 it is e5 to h8.
TEST(Geometry, BeyondLists) {
  EXPECT_EQ(ListOf(BeyondList[Sq("d4")][Sq("a1")]), Squares({"e5", "f6", "g7", "h8"}));
  EXPECT_EQ(ListOf(BeyondList[Sq("d4")][Sq("h8")]), Squares({"c3", "b2", "a1"}));
  EXPECT_EQ(ListOf(BeyondList[Sq("d4")][Sq("d1")]), Squares({"d5", "d6", "d7", "d8"}));
  EXPECT_TRUE(ListOf(BeyondList[Sq("a1")][Sq("b1")]).empty());
  EXPECT_TRUE(ListOf(BeyondList[Sq("d4")][Sq("e6")]).empty());  // not on a line
}

// h8 is 7 * 16 + 7 = 119 in 0x88 numbering and a2 is 16; file numbers start at 1, so file 5 is e,
// and SquareMask sets bit sq - 1.
TEST(Geometry, SquareTablesAndMasks) {
  EXPECT_EQ(PawnAhead[0][Sq("e2")], Sq("e3"));
  EXPECT_EQ(PawnAhead[1][Sq("e1")], 0);
  EXPECT_EQ(PawnAhead[0][Sq("e8")], 0);
  EXPECT_EQ(SquareColour[Sq("a1")], 1);
  EXPECT_EQ(SquareColour[Sq("h1")], 0);
  EXPECT_EQ(Square88[Sq("h8")], 119);
  EXPECT_EQ(Square88[Sq("a2")], 16);
  EXPECT_EQ(ListOf(FileSquares[5]), Squares({"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8"}));
  EXPECT_EQ(FileMask[1], 0x0101010101010101ull);
  EXPECT_EQ(SquareMask[Sq("h8")], 1ull << 63);
  EXPECT_EQ(RanksTwoThreeMask, 0xFFFF00ull);
  EXPECT_EQ(RanksSixSevenMask, 0xFFFF0000000000ull);
}

TEST(Geometry, RebuildingGivesIdenticalTables) {
  // Static because the walk table is too big for the stack; the copies taken before the rebuild
  // are compared afterwards.
  static uint8_t walks[3][65][65][2], king[65][9];
  static uint32_t keys[16][65];
  std::memcpy(walks, WalkStep, sizeof walks);
  std::memcpy(king, KingTargets, sizeof king);
  std::memcpy(keys, ZobristKey2, sizeof keys);
  BuildGeometryTables();
  EXPECT_EQ(std::memcmp(walks, WalkStep, sizeof walks), 0);
  EXPECT_EQ(std::memcmp(king, KingTargets, sizeof king), 0);
  EXPECT_EQ(std::memcmp(keys, ZobristKey2, sizeof keys), 0);
}

// Each table's values are distinct over the piece codes that stand on boards.
TEST(Geometry, ZobristKeysAreDistinctAndSquareZeroIsEmpty) {
  std::set<uint32_t> first, second;
  // Key 0 is zero for codes 1 to 15. Distinctness is checked only for codes whose low three bits
  // are neither 0 nor 4.
  for (int code = 1; code < 16; code++) {
    EXPECT_EQ(ZobristKey1[code][0], 0u);
    EXPECT_EQ(ZobristKey2[code][0], 0u);
    if ((code & 7) == 0 || (code & 7) == 4) continue;
    for (int sq = 1; sq <= 64; sq++) {
      EXPECT_TRUE(first.insert(ZobristKey1[code][sq]).second);
      EXPECT_TRUE(second.insert(ZobristKey2[code][sq]).second);
    }
  }
}

TEST(Geometry, SquareNames) {
  EXPECT_STREQ(SquareName[0], "00");
  EXPECT_STREQ(SquareName[1], "a1");
  EXPECT_STREQ(SquareName[5], "e1");
  EXPECT_STREQ(SquareName[57], "a8");
  EXPECT_STREQ(SquareName[64], "h8");
}

}  // namespace
