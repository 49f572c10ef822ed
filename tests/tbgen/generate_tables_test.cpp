// Generated tables against the published longest wins, and mates and stalemates.
#include <gtest/gtest.h>

#include "eval/endgame.h"
#include "tablebase/generated_tables.h"
#include "tbgen/generate_tables.h"

namespace {

struct LongestCase {
  const char* name;
  int longestWin;  // moves, the stronger side to move
};

void ExpectLongest(const LongestCase& c) {
  const GenTable* table = GeneratedTable(c.name);
  ASSERT_NE(table, nullptr) << GeneratedTablesError();
  const GenSummary* summary = GeneratedSummary(c.name);
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->longestWin[0], c.longestWin) << c.name;
}

TEST(TbGenerateLongest, ThreePieces) {
  static const LongestCase cases[] = {{"kqk", 10}, {"krk", 16}, {"kpk", 28}, {"knk", 0}, {"kbk", 0}};
  for (const LongestCase& c : cases) ExpectLongest(c);
}

// Four-piece tables: a few seconds each in a release build.
TEST(SlowTbGenerateLongest, FourPieces) {
  static const LongestCase cases[] = {{"kbbk", 19}, {"kbnk", 33}, {"kqkn", 21}, {"kqkb", 17},
                                      {"kqkr", 35}, {"krkb", 29}, {"krkn", 40}};
  for (const LongestCase& c : cases) ExpectLongest(c);
}

}  // namespace

// The evaluation's king-and-pawn rule table against the generated KPK table, on every
// placement with either colour owning the pawn and either side to move.
namespace {

TEST(TbGenerateKpk, KpkWinsAgreesWithTheTable) {
  ASSERT_NE(GeneratedTable("kpk"), nullptr) << GeneratedTablesError();
  int checked = 0, disagreements = 0;
  for (int pawnSide = 0; pawnSide < 2; pawnSide++)
    for (int side = 0; side < 2; side++)
      for (int pawn = 8; pawn < 56; pawn++)
        for (int strong = 0; strong < 64; strong++)
          for (int weak = 0; weak < 64; weak++) {
            if (strong == weak || strong == pawn || weak == pawn) continue;
            GenPos pos{};
            pos.men = 3;
            pos.side = int8_t(side);
            pos.epMan = -1;
            pos.sq[pawnSide] = int8_t(strong), pos.sq[pawnSide ^ 1] = int8_t(weak), pos.sq[2] = int8_t(pawn);
            pos.kind[0] = pos.kind[1] = GenKing, pos.color[0] = 0, pos.color[1] = 1;
            pos.kind[2] = 1, pos.color[2] = int8_t(pawnSide);
            uint16_t value = GeneratedValue(&pos);
            if (value == GenBroken) continue;
            bool mateNow;
            int moves = GenValueMoves(value, &mateNow);
            bool pawnSideWins = side == pawnSide ? moves > 0 : (moves < 0 || mateNow);
            int says = KpkWins(side, pawnSide, strong + 1, weak + 1, pawn + 1);
            checked++;
            if ((says == 500) != pawnSideWins) {
              if (++disagreements <= 5)
                ADD_FAILURE() << "side " << side << " pawn side " << pawnSide << " strong king " << strong
                              << " weak king " << weak << " pawn " << pawn << ": KpkWins " << says << ", table "
                              << moves;
            }
          }
  EXPECT_EQ(disagreements, 0);
  EXPECT_GT(checked, 300000);
}

}  // namespace
