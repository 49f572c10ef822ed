// The evaluation's king-and-pawn rule table against the generated KPK table, on every
// placement with either colour owning the pawn and either side to move.
#include <gtest/gtest.h>

#include "eval/kpk.h"
#include "tbgen/generate_tables.h"
#include "tablebase/generated_tables.h"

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
            // Index pawnSide holds the pawn owner's king, because men 0 and 1 are the white and
            // black kings.
            pos.sq[pawnSide] = int8_t(strong), pos.sq[pawnSide ^ 1] = int8_t(weak), pos.sq[2] = int8_t(pawn);
            pos.kind[0] = pos.kind[1] = GenKing, pos.color[0] = 0, pos.color[1] = 1;
            pos.kind[2] = 1, pos.color[2] = int8_t(pawnSide);
            uint16_t value = GeneratedValue(&pos);
            // Positions that are not legal hold GenBroken and are skipped.
            if (value == GenBroken) continue;
            bool mateNow;
            int moves = GenValueMoves(value, &mateNow);
            // The pawn side wins when it is to move with a positive count, or when the other side
            // is to move and is mated in some moves or mated now.
            bool pawnSideWins = side == pawnSide ? moves > 0 : (moves < 0 || mateNow);
            // KpkWins takes squares numbered from 1 and reports a win as 500.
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
  // The lower bound shows that the skips did not leave the loops nearly empty.
  EXPECT_GT(checked, 300000);
}

}  // namespace
