#include "search/node_patterns.h"
#include "search/search_node.h"
#include "search/search_pruning.h"
#include "search_fixture.h"
#include <gtest/gtest.h>
#include <memory>
#include "search/search.h"

namespace {

class ExtensionTest : public SearchFixture {
 protected:
  int Extension(PlyState* node, int depth, int alpha = -MateScore) {
    node->hangingFlag = 0;
    return ComputeExtension(pos.get(), node, depth, alpha, lazyEval(node));
  }
};

TEST_F(ExtensionTest, ChecksExtendUntilTheSelectiveLimit) {
  Load("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  PlyState* checked = Play(root, "a1a8");
  ASSERT_TRUE(checked->flags & InCheckFlag);
  SetIterationLimits(6);
  EXPECT_EQ(Extension(checked, 4), 1);
  EXPECT_EQ(Extension(checked, 5), 0);  // depth + ply reaches the selective limit
  pos->search.maxSearchPly = 10;
  EXPECT_EQ(Extension(checked, 5), 1);
  // A quiet move without check is not extended.
  Load("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  SetIterationLimits(6);
  EXPECT_EQ(Extension(Play(root, "a1a7"), 3), 0);
}

TEST_F(ExtensionTest, RecaptureIntoAPawnEndingExtendsThreePlies) {
  Load("8/4k3/3r4/8/8/3R4/4P3/4K3 w - - 0 1");
  SetIterationLimits(8);
  const int savedSwitch = PawnEndingExtensionSwitch;
  PlyState* afterCapture = Play(root, "d3d6");
  PlyState* afterRecapture = Play(afterCapture, "e7d6");
  PawnEndingExtensionSwitch = 1;
  EXPECT_EQ(Extension(afterRecapture, 3), 3);
  PawnEndingExtensionSwitch = 0;
  EXPECT_EQ(Extension(afterRecapture, 3), 1);  // an ordinary recapture
  PawnEndingExtensionSwitch = savedSwitch;
}

TEST_F(ExtensionTest, PawnReachingTheSeventhRankWithSupport) {
  Load("8/8/8/8/8/3p4/2k5/6K1 b - - 0 1");
  SetIterationLimits(8);
  PlyState* pushed = Play(root, "d3d2");
  EXPECT_EQ(Extension(pushed, 3), 1);
  // Not when the evaluation is hopeless against alpha.
  EXPECT_EQ(Extension(pushed, 3, lazyEval(pushed) + 5000), 0);
  // Not when White holds the promotion square better.
  Load("8/8/8/8/8/3p4/2k1K3/R7 b - - 0 1");
  SetIterationLimits(8);
  EXPECT_EQ(Extension(Play(root, "d3d2"), 3), 0);
}

class NullMoveTest : public SearchFixture {
 protected:
  NodeFrame Frame(PlyState* node, int alpha, int beta, int depth) {
    NodeFrame f{};
    f.alpha = f.alphaIn = alpha;
    f.beta = beta;
    f.depth = depth;
    f.lazy = lazyEval(node);
    f.singularTest = true;
    return f;
  }
};

TEST_F(NullMoveTest, FailsHighOnlyAtNullWindowNodes) {
  Load("3k4/8/8/8/8/8/8/3QK3 b - - 0 1");  // Black moves, then White is a queen up
  SetIterationLimits(6);
  PlyState* node = Play(root, "d8c7");
  int score = 0;
  NodeFrame narrow = Frame(node, 0, 1, 4);
  ASSERT_EQ(NullMoveCutoff(pos.get(), node, &narrow, &score), 1);
  EXPECT_GE(score, 1);
  EXPECT_FALSE(narrow.singularTest);
  NodeFrame wide = Frame(node, 0, 500, 4);
  EXPECT_EQ(NullMoveCutoff(pos.get(), node, &wide, &score), 0);
  EXPECT_TRUE(wide.singularTest);
  // Through the search: a null-window node fails high on the null move with at least beta.
  EXPECT_GE(Search(pos.get(), node, 0, 1, 4, 1, 0), 1);
  // Too shallow for a null move.
  Load("3k4/8/8/8/8/8/8/3QK3 b - - 0 1");
  PlyState* quiet = Play(root, "d8c7");
  NodeFrame tooShallow = Frame(quiet, 0, 1, 1);
  EXPECT_EQ(NullMoveCutoff(pos.get(), quiet, &tooShallow, &score), 0);
}

TEST_F(NullMoveTest, PawnEndingsNeedFreePawnMoves) {
  // A pawn ending where White's only pawn is blocked: zugzwang is possible, no null move.
  Load("8/8/4k3/8/3p4/3P4/8/3K4 b - - 0 1");
  SetIterationLimits(6);
  PlyState* node = Play(root, "e6e5");
  int score = 0;
  NodeFrame f = Frame(node, -2000, -1999, 5);
  EXPECT_EQ(NullMoveCutoff(pos.get(), node, &f, &score), 0);
  // Two free pawns: the null move is tried (and fails high against a low beta).
  Load("8/8/4k3/8/8/8/P6P/3K4 b - - 0 1");
  SetIterationLimits(6);
  node = Play(root, "e6e5");
  f = Frame(node, -2000, -1999, 5);
  EXPECT_EQ(NullMoveCutoff(pos.get(), node, &f, &score), 1);
}

}  // namespace

namespace {

// A key history laid out by hand: keys[i] at keyBuffer[i], the current position last.
struct KeyLine {
  std::unique_ptr<Position> pos{new Position{}};
  PlyState* node = nullptr;

  KeyLine(std::initializer_list<uint32_t> keys, int irreversibleIndex, int ply) {
    int i = 0;
    for (uint32_t k : keys) pos->keyBuffer[i++] = k;
    pos->keyPtr = &pos->keyBuffer[i - 1];
    node = &pos->plies[ply];
    node->ply = uint8_t(ply);
    node->key2 = *pos->keyPtr;
    node->irreversible = &pos->keyBuffer[irreversibleIndex];
  }
  int Repeats(int count) const { return IsRepetition(pos.get(), node->irreversible, node->key2, count); }
};

TEST(Repetition, CountsPositionsWithTheSameSideToMove) {
  // A B C D A: A occurred four plies ago.
  KeyLine once({1, 2, 3, 4, 1}, 0, 4);
  EXPECT_EQ(once.Repeats(1), 1);
  EXPECT_EQ(once.Repeats(2), 0);
  // A B C D A B C D A: twice before.
  KeyLine twice({1, 2, 3, 4, 1, 2, 3, 4, 1}, 0, 8);
  EXPECT_EQ(twice.Repeats(2), 1);
  EXPECT_EQ(twice.Repeats(3), 0);
  // The same key with the other side to move (an odd distance) is another position.
  KeyLine odd({1, 2, 3, 1, 5, 6, 1}, 0, 6);
  EXPECT_EQ(odd.Repeats(1), 1);  // distance 6 counts
  KeyLine oddOnly({1, 2, 3, 4, 5, 1}, 0, 5);
  EXPECT_EQ(oddOnly.Repeats(1), 0);  // distance 5 does not
  // Two plies back is never a repetition (a null move keeps the key).
  KeyLine nullMove({7, 1, 1}, 0, 2);
  EXPECT_EQ(nullMove.Repeats(1), 0);
}

TEST(Repetition, StopsAtTheLastIrreversibleMove) {
  // The earlier A lies before a capture or pawn move at index 1.
  KeyLine blocked({1, 2, 3, 4, 5, 6, 1}, 1, 6);
  EXPECT_EQ(blocked.Repeats(1), 0);
  KeyLine atEdge({1, 2, 3, 4, 5, 6, 1}, 0, 6);
  EXPECT_EQ(atEdge.Repeats(1), 1);
  EXPECT_EQ(ReversiblePlies(atEdge.pos.get(), atEdge.node), 6);
}

TEST(Repetition, ScoresFavourTheCheckingSide) {
  KeyLine line({1, 2, 3, 4, 1}, 0, 3);
  PlyState* node = line.node;
  struct Case {
    uint32_t here, before;
    int shift, ply, score;
  };
  const Case cases[] = {
      {0, 0, 1, 3, 0},
      {InCheckFlag, 0, 1, 3, -1},
      {0, InCheckFlag, 1, 3, 1},
      {InCheckFlag, InCheckFlag, 1, 3, -1},
      {InCheckFlag, 0, 2, 9, -2},
      {0, InCheckFlag, 1, 9, 4},
  };
  for (const Case& c : cases) {
    RepetitionShift = c.shift;
    node = &line.pos->plies[c.ply];
    node->ply = uint8_t(c.ply);
    node->flags = c.here;
    node[-1].flags = c.before;
    EXPECT_EQ(RepetitionScore(node), c.score) << c.here << " " << c.before << " " << c.ply;
  }
  RepetitionShift = 1;
}

}  // namespace
