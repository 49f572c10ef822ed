#include "search/threads/split_points.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "board/position_check.h"
#include "board/position_copy.h"
#include "board/test_fens.h"
#include "search/search_fixture.h"

namespace {

class NodeCopy : public SearchFixture {
 protected:
  struct Outcome {
    int score;
    Move best;
  };
  // A search of `node` of `p` from empty tables, history and killers.
  static Outcome SearchFrom(Position* p, PlyState* node, const SearchScalars& scalars, int depth) {
    ClearHashTables();
    std::memset(p->history, 0, sizeof p->history);
    std::memset(p->killers, 0, sizeof p->killers);
    p->search = scalars;
    const int score = Search(p, node, -MateScore, MateScore, depth, NullMoveSwitch, 0);
    return Outcome{score, node->bestMove};
  }
};

// A thread that joins a split point goes on from a copy of the owner's node: from the copy the
// search gives the same score and move as from the original, after lines with
// castling, captures and en passant (the undo stack, the key history and every ply pointer).
TEST_F(NodeCopy, ASearchFromTheCopyIsTheSameSearch) {
  struct Case {
    const char* fen;
    std::vector<const char*> line;
  };
  const Case cases[] = {
      {KiwipeteFen, {"e1g1", "b4c3", "d2c3", "e6d5", "e5f7"}},
      {"rnbqkbnr/pp1ppppp/8/8/2pPP3/8/PPP2PPP/RNBQKBNR b KQkq d3 0 1", {"c4d3", "f1d3", "e7e5"}},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1c1", "e8g8", "d1d8", "f8d8"}},
  };
  constexpr int Depth = 4;
  for (const Case& c : cases) {
    Load(c.fen);
    PlyState* node = root;
    for (const char* move : c.line) node = Play(node, move);
    const int ply = node->ply;
    std::vector<unsigned char> bytes(NodeCopySize(ply));
    SaveSearchNode(bytes.data(), pos.get(), ply);
    SetIterationLimits(ply + Depth);
    const SearchScalars scalars = pos->search;
    const Outcome original = SearchFrom(pos.get(), node, scalars, Depth);

    std::unique_ptr<Position> copy{new Position{}};
    copy->evalTables = pos->evalTables;
    RestoreSearchNode(copy.get(), bytes.data(), pos.get(), ply);
    PlyState* copied = &copy->plies[ply];
    ASSERT_TRUE(PositionIsOk(copy.get(), copied)) << c.fen;
    EXPECT_EQ(copied->key1, node->key1);
    const Outcome fromCopy = SearchFrom(copy.get(), copied, scalars, Depth);
    EXPECT_EQ(fromCopy.score, original.score) << c.fen;
    EXPECT_EQ(fromCopy.best, original.best) << c.fen;
    EXPECT_TRUE(PositionIsOk(copy.get(), copied)) << "the copy is back at its node";
  }
}

// The moves of a split point go to the threads one each, and the best score they offer is kept,
// raises alpha, and cuts the split point off once it reaches beta.
TEST(SplitPointSharing, EachMoveGoesOutOnceAndTheBestScoreIsKept) {
  constexpr int Moves = 200, Threads = 4;
  std::unique_ptr<SplitPoint> sp{new SplitPoint};
  for (int k = 0; k < Moves; ++k) sp->moves[k] = Move(k + 1);
  sp->moveCount.store(Moves);
  sp->frame.alpha = 0;
  sp->frame.beta = 1000;
  sp->frame.bestScore = -MateScore;
  sp->frame.bestMove = 0;
  std::vector<std::vector<int>> taken(Threads, std::vector<int>(Moves));
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t)
    threads.emplace_back([&, t] {
      NodeFrame view{};
      for (int k; (k = TakeSplitMove(sp.get(), &view)) >= 0;) {
        EXPECT_LE(view.alpha, view.bestScore < 0 ? 0 : view.bestScore);
        taken[t][k]++;
        OfferSplitScore(sp.get(), sp->moves[k], k);
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (int k = 0; k < Moves; ++k) {
    int count = 0;
    for (const std::vector<int>& own : taken) count += own[k];
    EXPECT_EQ(count, 1) << k;
  }
  EXPECT_EQ(sp->frame.bestScore, Moves - 1);
  EXPECT_EQ(sp->frame.bestMove, Move(Moves));
  EXPECT_EQ(sp->frame.alpha, Moves - 1);
  EXPECT_EQ(sp->link.cutoff.load(), 0);
  OfferSplitScore(sp.get(), 7, 1000);
  OfferSplitScore(sp.get(), 8, 500);
  EXPECT_EQ(sp->link.cutoff.load(), 1);
  EXPECT_EQ(sp->frame.bestMove, 7u);
  EXPECT_EQ(sp->frame.bestScore, 1000);
}

}  // namespace
