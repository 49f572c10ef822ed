#include "search/busy_nodes.h"
#include "search_fixture.h"

namespace {

// A mark is found by both keys, and only the node that holds a slot clears it.
TEST(BusyNodes, MarksAreFoundByBothKeysAndClearedByTheirOwnNode) {
  const BusyKey a{0x1234u, 0xABCD0000u}, sameSlot{0x1234u, 0x5555AAAAu}, other{0x4321u, 0xABCD0000u};
  MarkNodeBusy(a);
  EXPECT_TRUE(NodeBusy(a));
  EXPECT_FALSE(NodeBusy(sameSlot));
  EXPECT_FALSE(NodeBusy(other));
  ClearNodeBusy(sameSlot);
  EXPECT_TRUE(NodeBusy(a)) << "another node's clear leaves the mark";
  MarkNodeBusy(sameSlot);  // a later node takes the slot
  EXPECT_FALSE(NodeBusy(a));
  ClearNodeBusy(a);
  EXPECT_TRUE(NodeBusy(sameSlot));
  ClearNodeBusy(sameSlot);
  EXPECT_FALSE(NodeBusy(sameSlot));
}

class BusyNodeSearch : public SearchFixture {
 protected:
  void TearDown() override { ShareBusyNodes(false); }
};

// A move whose position another thread is in waits for the end of the list, and is still
// searched: whichever move of the position waits, the mate in one is found.
TEST_F(BusyNodeSearch, AWaitingMoveIsStillSearched) {
  const char* fen = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";
  Load(fen);
  const std::vector<Move> moves = LegalMoves(root);
  ASSERT_GT(moves.size(), 5u);
  for (Move move : moves) {
    ClearHashTables();
    Load(fen);
    root->move = move;
    PlyState* child = MakeMove(pos.get(), root);
    ASSERT_NE(child, nullptr);
    const BusyKey key = BusyKeyOf(child);
    UnmakeMove(pos.get(), root);
    MarkNodeBusy(key);
    ShareBusyNodes(true);
    SetIterationLimits(4);
    EXPECT_EQ(Search(pos.get(), root, -MateScore, MateScore, 4, NullMoveSwitch, 0), MateScore - 1) << move;
    ShareBusyNodes(false);
    ClearNodeBusy(key);
  }
}

}  // namespace
