#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/engine_fixture.h"
#include "board/fen.h"
#include "board/move_text.h"
#include "protocol/interpreter.h"
#include "protocol/options.h"
#include "search/learning/position_learning.h"
#include "search/learning/learning_file.h"
#include "search/learning_temp_dir.h"
#include "search/learning/learning_record.h"
#include "search/time_control.h"
#include "search/trans_table.h"

// A forced win the search finds only from depth 3 on, by a move it does not order first.
static const char SurpriseFen[] = "1r6/4b2k/1q1pNrpp/p2Pp3/4P3/1P1R3Q/5PPP/5RK1 w - - 0 1";

// Whole searches through the interpreter, with the engine's learning file in a temporary
// directory.
class LearningSearch : public LearningTempDir {
 protected:
  void SetUp() override {
    LearningTempDir::SetUp();
    EnsureEngine();
    Received = HostRecord{};
    memcpy(savedPath_, LearningFilePath, sizeof savedPath_);
    SetLearningFile((dir_ + "/kestrane.pl2").c_str());
    Run("setoption name Position Learning value true");
    Run("ucinewgame");
    Run("setoption name Clear Hash");
    uint32_t before = LearningSearches;
    Go("position startpos", "depth 1");
    if (LearningSearches == before) GTEST_SKIP() << "the root search does not call learning";
    std::filesystem::remove(path_);
  }
  void TearDown() override {
    Run("setoption name King Safety value 100");
    SetLearningFile(savedPath_);
    LearningTempDir::TearDown();
  }
  static void Run(const std::string& command) {
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    ExecuteCommand(line.data());
  }
  static void Go(const std::string& position, const std::string& limits) {
    Run(position);
    Received.lines.clear();
    Run("go " + limits);
  }
  static std::string FirstLine() { return Received.lines.empty() ? "" : Received.lines.front(); }
  static LearningRecord LastRecord() {
    LearningRecord last{};
    ReadLearningRecords(LearningFilePath, 0, [](const LearningRecord* r, void* c) {
      *static_cast<LearningRecord*>(c) = *r;
    }, &last);
    return last;
  }
  static std::string Text(Move move) {
    char text[16];
    MoveToText(text, move);
    return text;
  }
  char savedPath_[LearningPathSize];
};

TEST_F(LearningSearch, SurprisingSearchIsLearnedAndReplayedFromItsMove) {
  Go(std::string("position fen ") + SurpriseFen, "depth 9");
  ASSERT_EQ(CountLearningRecords(LearningFilePath), 1);
  LearningRecord learned = LastRecord();
  ASSERT_NE(learned.reply, 0u);
  std::string move = Text(learned.bestMove);
  EXPECT_EQ(FirstLine().find("depth 1 "), 5u) << FirstLine();
  EXPECT_EQ(FirstLine().find(" pv" + move), std::string::npos) << "the first search found it by itself";

  Go(std::string("position fen ") + SurpriseFen, "depth 9");
  EXPECT_EQ(LearnedRootMove(), learned.bestMove);
  EXPECT_NE(FirstLine().find("depth 1 "), std::string::npos) << FirstLine();
  EXPECT_NE(FirstLine().find(" pv" + move), std::string::npos) << FirstLine();
}

TEST_F(LearningSearch, RecordOfOtherSettingsIsNotUsed) {
  Go(std::string("position fen ") + SurpriseFen, "depth 9");
  ASSERT_EQ(CountLearningRecords(LearningFilePath), 1);
  Run("setoption name King Safety value 150");
  Go(std::string("position fen ") + SurpriseFen, "depth 9");
  EXPECT_EQ(LearnedRootMove(), 0u);
}

TEST_F(LearningSearch, LearningOffStoresNothing) {
  Run("setoption name Position Learning value false");
  Go(std::string("position fen ") + SurpriseFen, "depth 9");
  EXPECT_EQ(CountLearningRecords(LearningFilePath), 0);
  Run("setoption name Position Learning value true");
}

// Generation-1 entries of table A: what a search keeps for the next analysis.
static int LastingEntries() {
  int count = 0;
  for (int side = 0; side < 2; side++)
    for (uint32_t i = 0; i < TransSize; i++) count += EntryGeneration(TransTableA[side][i]) == 1;
  return count;
}

// Only an infinite analysis keeps its variation as lasting entries: searches cut by depth,
// nodes or a mate goal keep nothing, so the same commands give the same search later.
TEST_F(LearningSearch, OnlyInfiniteAnalysisKeepsLastingEntries) {
  struct Case {
    const char* limits;
    bool lasting;
  } cases[] = {{"depth 99 nodes 3000", false}, {"mate 2 depth 6", false}, {"depth 4", false}, {"infinite depth 4", true}};
  for (const Case& c : cases) {
    Run("ucinewgame");
    Go("position fen r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", c.limits);
    EXPECT_EQ(LastingEntries() > 0, c.lasting) << c.limits;
  }
  Run("ucinewgame");
}

// With 100 ms on the clock, reading a full learning file must not use the move's time: the
// reading stops within a share of the budget.
TEST_F(LearningSearch, FullLearningFileFitsAShortClock) {
  Run("setoption name Hash value 32");  // a table large enough to take the whole file
  // Records of the root's own board under other keys: each is read, checked and written into
  // the table, the most a record can cost.
  LearningRecord record{};
  RootState state;
  ASSERT_TRUE(ParseFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", record.board, &state));
  record.board[0] = 0;
  record.side = 1;
  record.pieceCount = 32;
  record.signature = SettingsSignature();
  std::vector<uint8_t> bytes(size_t(LearningRecordSize) * 250000);
  for (size_t i = 0; i < 250000; ++i) {
    record.slotKey = uint32_t(i * 2654435761u);
    record.lock = uint32_t(i);
    EncodeLearningRecord(&record, bytes.data() + i * LearningRecordSize);
  }
  FILE* file = fopen(LearningFilePath, "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  fclose(file);
  ASSERT_EQ(CountLearningRecords(LearningFilePath), 250000);

  Run("position startpos moves e2e4");
  auto start = std::chrono::steady_clock::now();
  Run("go wtime 100 btime 100");
  auto used = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(used, 100) << "ms used of a 100 ms clock";
  printf("time used with 100 ms on the clock and 250000 learning records: %lld ms\n", (long long)used);
  Run(std::string("setoption name Hash value ") + std::to_string(TestHashKb / 1024));
}
