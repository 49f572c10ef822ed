/*
 * Tests engine start-up and shutdown through the exported API. Quitting clears the engine state,
 * and calls made before the next init return 1 without reaching the callbacks. Init restores the
 * start values and the start position, but keeps the piece weights. Init fails with -1 when the
 * hash cannot be allocated. The Hash option splits its kilobytes four to one between the
 * transposition table and the evaluation cache, and the learning file path is built from the
 * engine directory. Restart always quits before it inits, so each init starts from a released
 * engine.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "api/engine_fixture.h"
#include "api/exports.h"
#include "api/startup.h"
#include "board/game.h"
#include "eval/eval_cache.h"
#include "protocol/options.h"
#include "protocol/run_command.h"
#include "search/root/root_search.h"
#include "search/learning/position_learning.h"
#include "search/search_control.h"
#include "search/trans_table.h"

class Startup : public EngineFixture {
 protected:
  // Returns KestraneInit's result, which is the hash kilobytes granted; the tests compare it with
  // TestHashKb.
  static int32_t Restart(const KestraneCallbacks* callbacks) {
    KestraneQuit();
    return KestraneInit(TestHashKb, callbacks, EngineDirectory().c_str(), 0);
  }
  // A one-ply search from the start position; returns KestraneAnalyse's result.
  static int32_t SearchStart() {
    KestraneSetStartPosition();
    KestraneSetDepth(1);
    return KestraneAnalyse(0, 1);
  }
};

TEST_F(Startup, QuitReleasesAndInitStartsAgain) {
  KestraneQuit();
  EXPECT_EQ(EngineInitialised, 0);
  EXPECT_EQ(EnginePosition, nullptr);
  // Not initialised: nothing runs, nothing breaks.
  EXPECT_EQ(SearchStart(), 1);
  // The search sent no callback lines while the engine was down.
  EXPECT_TRUE(Received.lines.empty());
  KestraneClearHashtable();
  // The interpreter still answers 1 to commands while the engine is not initialised.
  EXPECT_EQ(Exec("go depth 1"), 1);
  EXPECT_EQ(Exec("position startpos moves e2e4"), 1);
  KestraneQuit();

  ASSERT_EQ(KestraneInit(TestHashKb, &RecordingCallbacks, EngineDirectory().c_str(), 0), TestHashKb);
  EXPECT_EQ(SearchStart(), 1);
  // Once re-initialised, the same search reaches the recording callbacks.
  EXPECT_GE(Received.lines.size(), 1u);
}

TEST_F(Startup, InitSetsTheStartValuesAndTheStartPosition) {
  // Each of these commands moves a value away from its start value, so the restart below must
  // reset it.
  Exec("position startpos moves e2e4 e7e5");
  Exec("setoption name Selectivity value 7");
  Exec("setoption name Style value Solid");
  Exec("setoption name Combinations value None");
  Exec("setoption name Queen value 150");
  ASSERT_EQ(Restart(&RecordingCallbacks), TestHashKb);
  EXPECT_EQ(GameLength, 0);
  // SquareOf takes the file and then the rank, so (5, 1) is e1 and (5, 2) is e2: the e2e4 and e7e5
  // played before the restart are gone.
  EXPECT_EQ(RootBoard[SquareOf(5, 1)], WKing);
  EXPECT_EQ(RootBoard[SquareOf(5, 2)], WPawn);
  EXPECT_EQ(Selectivity, -1);
  EXPECT_EQ(ForwardPruning, 2);
  EXPECT_EQ(StyleLateMoveReductions + StyleHangingReduction + StyleMultiCut, 3);
  EXPECT_EQ(CombinationQuiesceChecks + CombinationSingular, 2);
  EXPECT_EQ(PonderEnabled, 1);
  EXPECT_EQ(SearchMode.load(), 0);
  EXPECT_EQ(OptionWeights[WeightQueen], 150);  // weights keep their values across restarts
  // Sets the Queen weight back by hand, because a restart does not.
  Exec("setoption name Queen value 100");
}

TEST_F(Startup, NullCallbackTableIsAccepted) {
  ASSERT_EQ(Restart(nullptr), TestHashKb);
  EXPECT_EQ(SearchStart(), 1);
  // Puts the recording callbacks back for the rest of the fixture.
  ASSERT_EQ(Restart(&RecordingCallbacks), TestHashKb);
}

// Address space capped a little above what the process holds: a 4 GB hash cannot be had.
static int InitUnderMemoryCap() {
  // The first field of /proc/self/statm is the total program size in pages; the cap is that many
  // bytes plus 512 MB, for example 10000 pages of 4096 bytes give about 41 MB plus 512 MB.
  long pages = 0;
  if (FILE* statm = fopen("/proc/self/statm", "r")) {
    if (fscanf(statm, "%ld", &pages) != 1) pages = 0;
    fclose(statm);
  }
  rlim_t cap = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(512) << 20);
  rlimit limit{cap, cap};
  // Each failing step returns its own code from 2 to 5, so the exit code shows which step went
  // wrong; 0 means every check held.
  if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) return 2;
  KestraneQuit();
  // 4194304 KB is 4 GB, far above the cap.
  if (KestraneInit(4194304, &RecordingCallbacks, EngineDirectory().c_str(), 0) != -1) return 3;
  // A failed init must leave the engine uninitialised.
  if (EngineInitialised != 0 || EnginePosition != nullptr) return 4;
  if (KestraneAnalyse(0, 1) != 1) return 5;
  return 0;
}

TEST_F(Startup, InitFailsSoundlyWhenTheHashCannotBeHad) {
  // EXPECT_EXIT runs the body in a child process, so the address-space limit never reaches the
  // test process itself.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exit(InitUnderMemoryCap()), ::testing::ExitedWithCode(0), "");
}

// The "Hash" option through the interpreter, with the info strings it answers.
class HashOption : public InfoStringFixture {
 protected:
  // Sets Hash back to 4 MB after the base teardown, so later tests see the 3277/819 split again.
  void TearDown() override {
    InfoStringFixture::TearDown();
    Exec("setoption name Hash value 4");
  }
};

TEST_F(HashOption, StartUpSplitsTheHashFourToOne) {
  // KestraneInit was given 4096 KB: ceil(4096 * 4 / 5) and the rest.
  KestraneQuit();
  ASSERT_EQ(KestraneInit(TestHashKb, &RecordingCallbacks, EngineDirectory().c_str(), 0), TestHashKb);
  // 4096 × 4 / 5 = 3276.8, rounded up to 3277, and 4096 − 3277 = 819 goes to the cache.
  EXPECT_EQ(TransTableKb(), 3277);
  EXPECT_EQ(EvalCacheKilobytes(), 819);
}

// Every accepted value is answered with the sizes in force, a refused one with what was wrong.
TEST_F(HashOption, MegabytesAreClampedAndSplit) {
  // The cases run in order and each starts from the sizes the previous one left. For example, 8 MB
  // gives 8192 × 4 / 5 = 6553.6, rounded up to 6554, plus 1638, and 5 MB gives exactly 4096 plus
  // 1024. A refused value keeps the sizes set before it.
  struct Case {
    const char* value;
    int transKb, evalKb;  // after the command
    bool accepted;
  } cases[] = {
      {"2", 3277, 819, true},                              // 2 MB is below the 4 MB floor
      {"8", 6554, 1638, true},  {"1", 6554, 1638, false},  // 1 MB or less is refused
      {"0", 6554, 1638, false}, {"-50", 6554, 1638, false}, {"x", 6554, 1638, false}, {"5", 4096, 1024, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Cleared for every case, so each command is checked for exactly one answer of its own.
    Notes().clear();
    Exec(std::string("setoption name Hash value ") + c.value);
    EXPECT_EQ(TransTableKb(), c.transKb);
    EXPECT_EQ(EvalCacheKilobytes(), c.evalKb);
    const std::string note = c.accepted ? "Hash: transposition table " + std::to_string(c.transKb) +
                                              " KB, evaluation cache " + std::to_string(c.evalKb) + " KB"
                                        : std::string("setoption: 'Hash' does not take the value '") + c.value + "'";
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0], note);
  }
}

// The file name is appended directly to the directory text. Up to 243 characters the join fits; at
// 244 or more the whole directory is dropped and only the bare file name is left.
TEST(LearningPath, DirectoryIsJoinedWithoutASeparatorAndNeverCut) {
  struct Case {
    std::string directory, path;
  } cases[] = {
      {"C:\\Engines\\", "C:\\Engines\\kestrane.pl2"},
      {"C:\\Engines", "C:\\Engineskestrane.pl2"},
      {"", "kestrane.pl2"},
      {std::string(243, 'd'), std::string(243, 'd') + "kestrane.pl2"},  // exactly fills the buffer
      {std::string(244, 'd'), "kestrane.pl2"},
      {std::string(10000, 'd'), "kestrane.pl2"},
  };
  for (const Case& c : cases) {
    SetLearningFilePath(c.directory.c_str());
    EXPECT_EQ(std::string(LearningFilePath), c.path) << c.directory.size();
  }
  // Restores the engine directory for the tests that follow.
  SetLearningFilePath(EngineDirectory().c_str());
}
