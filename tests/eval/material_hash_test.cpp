// The material table across the searches of a game: kept while the root values its entries
// read stay the same, cleared when they change, and its kept entries equal fresh balances.
#include <gtest/gtest.h>

#include <initializer_list>

#include "board/make_move.h"
#include "board/movegen.h"
#include "board/board_fixture.h"
#include "board/piece_values.h"
#include "eval/eval_cache.h"
#include "eval/eval_fixture.h"
#include "eval/material.h"
#include "protocol/options.h"

namespace {

struct MaterialHashTest : ::testing::Test {
  void SetUp() override {
    SetOptionDefaults();
    ClearMaterialHash(&DefaultEvalTables);
  }
  void TearDown() override { SetOptionDefaults(); }
  EvalSetup s;

  // Looks up every node of a two-ply walk from the root; counts the entries that differ
  // from what the balance works out afresh.
  int WalkLookups(PlyState* ps, int depth) {
    int wrong = 0;
    MaterialEntry scratch{};
    if (!MaterialEntryIsOk(MaterialLookup(s.pos.get(), ps, &scratch), s.pos.get(), ps)) wrong++;
    if (depth == 0) return wrong;
    ForEachLegalChild(s.pos.get(), ps, [&](PlyState* next) { wrong += WalkLookups(next, depth - 1); });
    return wrong;
  }
};

}  // namespace

TEST_F(MaterialHashTest, KeptWhileTheRootValuesStayAndRightWhenKept) {
  const char* const before = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5";
  const char* const after = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQ1RK1 b kq - 7 5";  // castled
  EXPECT_EQ(WalkLookups(s.Load(before), 2), 0);
  const int filled = MaterialHashFilled(&DefaultEvalTables);
  EXPECT_GT(filled, 0);
  s.Load(after);
  EXPECT_EQ(MaterialHashFilled(&DefaultEvalTables), filled);  // the same pawns at the root: nothing cleared
  EXPECT_EQ(WalkLookups(s.root, 2), 0);                       // and the kept entries are what a fresh balance gives
}

TEST_F(MaterialHashTest, ClearedWhenTheRootValuesChange) {
  struct Case {
    const char* first;
    const char* second;
  } cases[] = {
      // A pawn fewer at the root.
      {KiwipeteFen, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/4P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
      // The pawn count falls to five, where the root count stops being kept.
      {"4k3/pppppp2/8/8/8/8/PPPPPP2/4K3 w - - 0 1", "4k3/ppppp3/8/8/8/8/PPPPPP2/4K3 w - - 0 1"},
  };
  for (const Case& c : cases) {
    ClearMaterialHash(&DefaultEvalTables);
    EXPECT_EQ(WalkLookups(s.Load(c.first), 1), 0) << c.first;
    EXPECT_GT(MaterialHashFilled(&DefaultEvalTables), 0) << c.first;
    s.Load(c.second);
    EXPECT_EQ(MaterialHashFilled(&DefaultEvalTables), 0) << c.second;
    EXPECT_EQ(WalkLookups(s.root, 1), 0) << c.second;
  }
}

// The named values the material rules compare against are the board's piece values, and the
// signature weights the counts are read back with are the board's.
TEST(MaterialValues, AreTheBoardsPieceValues) {
  const struct {
    int kind, value, signature;
  } named[] = {
      {WPawn, PawnValue, 1},
      {WKnight, MinorValue, KnightSignature},
      {WBishop, MinorValue, BishopSignature},
      {WRook, RookValue, RookSignature},
      {WQueen, QueenValue, QueenSignature},
  };
  for (const auto& c : named)
    for (int side = White; side <= Black; side++) {
      EXPECT_EQ(PieceValue[c.kind | side << 3], c.value) << c.kind;
      EXPECT_EQ(int(SignatureWeight[c.kind | side << 3]), c.signature) << c.kind;
    }
}
