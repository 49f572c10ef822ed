#include "search/threads/search_threads.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include "api/engine_fixture.h"
#include "base/engine_values.h"
#include "board/position.h"
#include "board/board_fixture.h"
#include "kestrane.h"
#include "protocol/interpreter.h"
#include "protocol/report.h"
#include "search/search_control.h"
#include "search/threads/split_points.h"
#include <cstring>
#include <memory>
#include "search/search_fixture.h"
#include "search/search_commands.h"
#include "board/make_move.h"
#include "search/search.h"
#include "search/trans_table.h"

namespace {

// The engine of the test process with helper threads, searching through the interpreter.
class SearchThreads : public InfoStringFixture {
 protected:
  void SetUp() override {
    InfoStringFixture::SetUp();
    Run("setoption name Position Learning value false");
    Run("ucinewgame");
    Run("setoption name Clear Hash");
    MultiPV = 1;
  }
  void TearDown() override {
    Run("setoption name Threads value 1");
    MultiPV = 1;
    InfoStringFixture::TearDown();
  }
  static void Run(const std::string& command) { RunCommand(command); }
  // Runs "go ..." on the position and returns the best move text ("" for none).
  static std::string Go(const std::string& position, const std::string& limits) { return GoBestMove(position, limits); }
  static bool Heard(const std::string& text) {
    for (const std::string& line : Received.lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  bool Noted(const std::string& text) const {
    for (const std::string& note : Notes())
      if (note.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(SearchThreads, TheOptionTakesOneTo256AndSaysWhatIsInForce) {
  Run("setoption name Threads value 3");
  EXPECT_EQ(SearchThreadCount(), 3);
  EXPECT_TRUE(Noted("Threads: 3 search threads"));
  for (const char* bad : {"0", "-2", "257", "100000000000", "two", ""}) {
    Notes().clear();
    Run(std::string("setoption name Threads value ") + bad);
    EXPECT_EQ(SearchThreadCount(), 3) << bad;
    EXPECT_FALSE(Notes().empty()) << "a refused value is answered: " << bad;
  }
  // The library's host sets it like the hidden options; the parameter list stays as it is.
  EXPECT_EQ(KestraneSetParam("Threads", "2"), 1);
  EXPECT_EQ(SearchThreadCount(), 2);
  Run("setoption name Threads value 1");
  EXPECT_EQ(SearchThreadCount(), 1);
}

// The helpers leave nothing behind that changes a later one-thread search.
TEST_F(SearchThreads, TheOneThreadSearchIsTheSameAfterHelpersRan) {
  Go(std::string("position fen ") + KiwipeteFen, "depth 5");
  const uint64_t alone = EnginePosition->nodeCount;
  Run("setoption name Threads value 3");
  Go(std::string("position fen ") + KiwipeteFen, "depth 5");
  Run("setoption name Threads value 1");
  Run("ucinewgame");
  Run("setoption name Clear Hash");
  Go(std::string("position fen ") + KiwipeteFen, "depth 5");
  EXPECT_EQ(EnginePosition->nodeCount, alone);
}

TEST_F(SearchThreads, EveryLimitHoldsWithHelpers) {
  Run("setoption name Threads value 4");
  struct Case {
    const char* position;
    const char* limits;
    const char* expected;  // the best move, or null for any move of `allowed`
    const char* allowed;
  };
  const Case cases[] = {
      {"position startpos", "depth 6", nullptr, ""},
      {"position fen r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", "mate 3", "f6a6", nullptr},
      {"position startpos", "depth 4 searchmoves a2a3 h2h3", nullptr, "a2a3 h2h3"},
      {"position startpos", "movetime 300", nullptr, ""},
      {"position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "depth 5", "0000", nullptr},
  };
  for (const Case& c : cases) {
    const std::string best = Go(c.position, c.limits);
    if (c.expected) {
      EXPECT_EQ(best, c.expected) << c.limits;
    } else {
      EXPECT_EQ(best.size(), 4u) << c.limits;
    }
    if (std::string(c.limits) == "mate 3") { EXPECT_TRUE(Heard("mate 3")); }
    if (c.allowed && *c.allowed) { EXPECT_NE(std::string(c.allowed).find(best), std::string::npos) << c.limits; }
  }
}

TEST_F(SearchThreads, HelpersSearchAndTheirCountsAreSummed) {
  Run("setoption name Threads value 3");
  const std::string best = Go(std::string("position fen ") + KiwipeteFen, "depth 7");
  EXPECT_EQ(best.size(), 4u);
  EXPECT_GT(SearchNodeCount(EnginePosition), EnginePosition->nodeCount);
  EXPECT_GT(HelperHashfullCount.load(), 0u) << "the helpers' stores into fresh slots reach hashfull";
  // A node limit counts the helpers' nodes too.
  Go("position startpos", "nodes 30000");
  EXPECT_GE(SearchNodeCount(EnginePosition), 30000u);
  EXPECT_LT(SearchNodeCount(EnginePosition), 2 * 30000u) << "the helpers' nodes count towards the limit";
}

// Threads that share nodes agree with one thread on forced mates: a move one thread finds
// and a cut-off at a shared node keep the mate's exact distance, for the winner and the loser.
TEST_F(SearchThreads, SharedNodesKeepExactMateScores) {
  struct Case {
    const char* fen;
    const char* score;
  };
  const Case cases[] = {
      {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", "score mate 3 "},
      {"r5rk/5p1p/R7/4B3/8/8/7P/7K b - - 1 1", "score mate -2 "},
      {"2k5/8/1K6/8/8/8/8/7R w - - 0 1", "score mate 2 "},
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "score mate 1 "},
  };
  for (const char* threads : {"1", "2", "4"}) {
    Run(std::string("setoption name Threads value ") + threads);
    for (const Case& c : cases) {
      Run("setoption name Clear Hash");
      Go(std::string("position fen ") + c.fen, "depth 9");
      std::string last;
      for (const std::string& line : Received.lines)
        if (line.find(" score ") != std::string::npos) last = line;
      EXPECT_NE(last.find(c.score), std::string::npos) << threads << " threads: " << c.fen << "\n" << last;
    }
  }
}

// At the root the threads share the moves after the first one, and the main thread settles
// every move that beat the best, also after the root's split point was closed and its record
// taken for the next split. Middlegames where the best move changes end with a move and the
// root position intact.
TEST_F(SearchThreads, RootMovesThatBeatTheBestAreSettled) {
  Run("setoption name Threads value 2");
  const char* const fens[] = {
      KiwipeteFen,
      MiddlegameFen,
      "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1",
      "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - - 0 1",
  };
  for (const char* fen : fens) {
    Run("setoption name Clear Hash");
    const std::string best = Go(std::string("position fen ") + fen, "depth 7");
    EXPECT_EQ(best.size(), 4u) << fen;
    EXPECT_TRUE(PositionIsOk(EnginePosition, &EnginePosition->plies[0])) << fen;
  }
}

TEST_F(SearchThreads, MultiPvLinesComeFromTheMainThread) {
  Run("setoption name Threads value 3");
  MultiPV = 3;
  static std::vector<int> ranks;
  ranks.clear();
  Received.onLine = [](const char*) { ranks.push_back(ReportedLineRank); };
  Go("position startpos", "depth 4");
  Received.onLine = nullptr;
  for (int rank : {1, 2, 3}) EXPECT_NE(std::find(ranks.begin(), ranks.end(), rank), ranks.end()) << rank;
}

// A stop from another thread ends every thread's search; stops sent a thousand times a second
// over searches started back to back change nothing else.
TEST_F(SearchThreads, StopsFromAnotherThreadEndTheSearch) {
  Run("setoption name Threads value 4");
  std::atomic<bool> done{false};
  std::thread stopper([&] {
    while (!done.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (SearchSessionRunning()) RequestStop();
    }
  });
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Go("position startpos", "infinite").size(), 4u) << i;
  done.store(true);
  stopper.join();
}

// A change of "Threads" while a search runs takes effect at the next search.
TEST_F(SearchThreads, AChangeDuringASearchWaitsForItsEnd) {
  Run("setoption name Threads value 2");
  std::thread searcher([] { Go("position startpos", "infinite"); });
  while (!SearchSessionRunning()) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(SetSearchThreads(3), 0) << "taken later";
  EXPECT_EQ(SearchThreadCount(), 2);
  RequestStop();
  searcher.join();
  Go("position startpos", "depth 3");
  EXPECT_EQ(SearchThreadCount(), 3);
}

}  // namespace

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
