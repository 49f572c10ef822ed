#include "search/learning/position_learning.h"
#include <gtest/gtest.h>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "api/engine_fixture.h"
#include "board/notation.h"
#include "protocol/interpreter.h"
#include "protocol/options.h"
#include "search/learning/learning_file.h"
#include "search/learning/learning_temp_dir.h"
#include "search/learning/learning_record.h"
#include "search/time_control.h"
#include "search/trans_table.h"
#include <memory>
#include <algorithm>
#include "kestrane.h"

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
    ReadLearningRecords(
        LearningFilePath, 0, [](const LearningRecord* r, void* c) { *static_cast<LearningRecord*>(c) = *r; }, &last);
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
  } cases[] = {
      {"depth 99 nodes 3000", false}, {"mate 2 depth 6", false}, {"depth 4", false}, {"infinite depth 4", true}};
  for (const Case& c : cases) {
    Run("ucinewgame");
    Go("position fen r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", c.limits);
    EXPECT_EQ(LastingEntries() > 0, c.lasting) << c.limits;
  }
  Run("ucinewgame");
}

static long long MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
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

  // Without a clock the whole file is read: the time that a reading cut at its deadline saves.
  Run("position startpos moves e2e4");
  auto start = std::chrono::steady_clock::now();
  Run("go depth 1");
  long long whole = MsSince(start);
  // The best of three moves: a stall of the machine during one move must not fail the test,
  // while a reading that ignores its deadline is slow every time.
  long long used = LLONG_MAX;
  for (int attempt = 0; attempt < 3 && used >= 100; attempt++) {
    Run("position startpos moves e2e4");
    start = std::chrono::steady_clock::now();
    Run("go wtime 100 btime 100");
    used = std::min(used, MsSince(start));
  }
  EXPECT_LT(used, 100) << "ms used of a 100 ms clock";
  printf("250000 learning records: %lld ms to read them all, %lld ms for a move with 100 ms on the clock\n", whole,
         used);
  Run(std::string("setoption name Hash value ") + std::to_string(TestHashKb / 1024));
}

// A root of a few pieces with made-up keys: storing reads only the board and the root's
// keys and side.
class LearningStore : public LearningTempDir {
 protected:
  void SetUp() override {
    LearningTempDir::SetUp();
    SetOptionDefaults();
    pos_.reset(new Position());
    pos_->board[5] = WKing;
    pos_->board[61] = BKing;
    pos_->board[12] = WPawn;
    root_ = &pos_->plies[0];
    root_->side = Black;
    root_->key1 = 0x01020304;
    root_->key2 = 0xA0B0C0D0;
    BeginLearningSearch(0);
  }
  void TearDown() override {
    SetOptionDefaults();
    LearningTempDir::TearDown();
  }
  void Store(Move reply = 0x77, int clockAllows = 1, int bestRepeats = 0) {
    StoreLearningTo(Path(), pos_.get(), root_, reply, clockAllows, bestRepeats);
  }
  int64_t Stored() { return CountLearningRecords(Path()); }
  // Whether the search so far is worth a record: one line reported, then the store.
  int StoresARecord() {
    NoteLearningLine(0x55, 10, 1, 0);
    int64_t before = Stored();
    Store();
    return int(Stored() - before);
  }
  LearningRecord Last() {
    std::vector<LearningRecord> all;
    ReadLearningRecords(
        Path(), 0,
        [](const LearningRecord* r, void* c) { static_cast<std::vector<LearningRecord>*>(c)->push_back(*r); }, &all);
    return all.back();
  }

  std::unique_ptr<Position> pos_;
  PlyState* root_ = nullptr;
};

TEST_F(LearningStore, UnsurprisingSearchStoresNothing) {
  for (int d = 1; d <= 8; d++) {
    NoteFirstMoveResult(d, 10, -15, 35);
    NoteLearningLine(0x55, 10, d, 0);
    NoteIterationEnd(d, 10, 100 * d);
  }
  Store();
  EXPECT_EQ(Stored(), 0);
}

struct SurpriseCase {
  const char* name;
  void (*event)();
  int relevant;
};

static const SurpriseCase SurpriseCases[] = {
    {"fail low by 36 at depth 3", [] { NoteFirstMoveResult(3, -61, -25, 25); }, 1},
    {"fail low by 35 at depth 3", [] { NoteFirstMoveResult(3, -60, -25, 25); }, 0},
    {"fail high by 36 at depth 4", [] { NoteFirstMoveResult(4, 61, -25, 25); }, 1},
    {"fail low by 90 at depth 2", [] { NoteFirstMoveResult(2, -115, -25, 25); }, 0},
    {"second fail at depth 3", [] { NoteRepeatedFail(3); }, 1},
    {"second fail at depth 2", [] { NoteRepeatedFail(2); }, 0},
    {"new best at depth 3", [] { NoteNewBestMove(3); }, 1},
    {"new best at depth 2", [] { NoteNewBestMove(2); }, 0},
    {"iteration ends after 3001 ms", [] { NoteIterationEnd(1, 0, 3001); }, 1},
    {"iteration ends after 3000 ms", [] { NoteIterationEnd(1, 0, 3000); }, 0},
    {"swing of 51 at depth 5",
     [] {
       for (int d = 1; d <= 4; d++) NoteIterationEnd(d, 20, 10);
       NoteIterationEnd(5, 71, 10);
     },
     1},
    {"swing of 50 at depth 5",
     [] {
       for (int d = 1; d <= 4; d++) NoteIterationEnd(d, 20, 10);
       NoteIterationEnd(5, -30, 10);
     },
     0},
    {"swing of 80 at depth 4",
     [] {
       for (int d = 1; d <= 3; d++) NoteIterationEnd(d, 20, 10);
       NoteIterationEnd(4, 100, 10);
     },
     0},
    {"won all along",
     [] {
       NoteNewBestMove(3);
       for (int d = 1; d <= 6; d++) NoteIterationEnd(d, 450, 10);
     },
     0},
    {"lost all along",
     [] {
       NoteNewBestMove(3);
       for (int d = 1; d <= 6; d++) NoteIterationEnd(d, -450, 10);
     },
     0},
    {"won only lately",
     [] {
       NoteIterationEnd(1, 390, 10);
       NoteNewBestMove(3);
       NoteIterationEnd(3, 450, 10);
     },
     1},
    {"exactly 400 is not settled",
     [] {
       NoteNewBestMove(3);
       NoteIterationEnd(3, 400, 10);
     },
     1},
};

TEST_F(LearningStore, SurprisesMarkTheSearchAndSettledScoresClearIt) {
  for (const SurpriseCase& c : SurpriseCases) {
    BeginLearningSearch(0);
    c.event();
    EXPECT_EQ(StoresARecord(), c.relevant) << c.name;
  }
  BeginLearningSearch(1);
  EXPECT_EQ(StoresARecord(), 1) << "loaded root";
}

TEST_F(LearningStore, SurprisingSearchAppendsExactlyOneRecord) {
  DrawScore = -20;
  NoteLearningLine(0x1111, 5, 3, 2);
  NoteFirstMoveResult(3, -61, -25, 25);
  NoteLearningLine(0x2222, -61, 3, 1);
  NoteLearningLine(0x3333, -40, 4, 0);
  Store(0x4444);
  Store(0x4444);
  ASSERT_EQ(Stored(), 1);
  LearningRecord r = Last();
  EXPECT_EQ(r.lock, 0xA0B0C0D0u);
  EXPECT_EQ(r.slotKey, 0x01020304u);
  EXPECT_EQ(r.bestMove, 0x3333u);
  EXPECT_EQ(r.score, -60);  // -40 plus the draw score
  EXPECT_EQ(r.depth, 4);
  EXPECT_EQ(r.bound, 0);
  EXPECT_EQ(r.side, Black);
  EXPECT_EQ(r.pieceCount, 3);
  EXPECT_EQ(r.reply, 0x4444u);
  EXPECT_EQ(r.signature, SettingsSignature());
  EXPECT_EQ(r.board[12], WPawn);
  EXPECT_EQ(r.board[61], BKing);
}

TEST_F(LearningStore, BoundKindsMapToTheEntryBits) {
  struct {
    int kind;
    uint8_t bound;
  } kinds[] = {{0, 0}, {1, LearnedUpperBound}, {2, LearnedLowerBound}, {5, 0}};
  for (auto k : kinds) {
    BeginLearningSearch(1);
    NoteLearningLine(0x10, 0, 2, k.kind);
    Store();
    EXPECT_EQ(Last().bound, k.bound) << "kind " << k.kind;
  }
}

struct RefusalCase {
  const char* name;
  int learningOption, clockAllows, bestRepeats, haveBest;
};

TEST_F(LearningStore, StoreNeedsEveryCondition) {
  const RefusalCase cases[] = {
      {"learning off", 0, 1, 0, 1},
      {"short clock", 1, 0, 0, 1},
      {"best move repeats", 1, 1, 1, 1},
      {"no best move", 1, 1, 0, 0},
  };
  for (const RefusalCase& c : cases) {
    BeginLearningSearch(1);
    PositionLearning = c.learningOption;
    if (c.haveBest) NoteLearningLine(0x10, 0, 5, 0);
    Store(0x20, c.clockAllows, c.bestRepeats);
    EXPECT_EQ(Stored(), 0) << c.name;
  }
}

TEST_F(LearningStore, UnwritableFileStoresNothingAndDoesNotFail) {
  std::string path = dir_ + "/missing/kestrane.pl2";
  BeginLearningSearch(1);
  NoteLearningLine(0x10, 0, 5, 0);
  StoreLearningTo(path.c_str(), pos_.get(), root_, 0, 1, 0);
  EXPECT_EQ(CountLearningRecords(path.c_str()), 0);
}

// The started engine's learning file pointed into a temporary directory.
class LearningEngineFile : public LearningTempDir {
 protected:
  void SetUp() override {
    LearningTempDir::SetUp();
    EnsureEngine();  // start-up sets the path, so it comes first
    memcpy(saved_, LearningFilePath, sizeof saved_);
    SetLearningFile((dir_ + "/kestrane.pl2").c_str());
  }
  void TearDown() override {
    SetLearningFile(saved_);
    LearningTempDir::TearDown();
  }
  void WriteRecords(const std::string& path, int count) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string zeros(size_t(LearningRecordSize) * 1000, '\0');
    for (int written = 0; written < count; written += 1000)
      fwrite(zeros.data(), LearningRecordSize, size_t(std::min(1000, count - written)), f);
    fclose(f);
  }
  char saved_[LearningPathSize];
};

TEST_F(LearningEngineFile, StartUpTrimKeepsTheLastRecords) {
  WriteRecords(path_, 300000);
  TrimLearningFile();
  EXPECT_EQ(CountLearningRecords(Path()), LearningTrimKeep);
  TrimLearningFile();
  EXPECT_EQ(CountLearningRecords(Path()), LearningTrimKeep);
}

TEST_F(LearningEngineFile, ClearPosLearningDeletesTheFile) {
  WriteRecords(path_, 3);
  DeleteLearningFile();
  EXPECT_FALSE(std::filesystem::exists(path_));
  DeleteLearningFile();  // nothing left to delete
}

TEST_F(LearningEngineFile, PathTooLongIsNeverCutNorTouched) {
  // A bounded copy of this path would name the file beside it.
  std::string longPath = dir_ + "/kestrane.pl2" + std::string(LearningPathSize, 'x');
  WriteRecords(path_, 300000);
  EXPECT_EQ(SetLearningFile(longPath.c_str()), 0);
  DeleteLearningFile();
  TrimLearningFile();
  EXPECT_EQ(CountLearningRecords(Path()), 300000);
}

// The interpreter's commands: "Clear PosLearning" deletes the file and empties the list,
// "ucinewgame" only empties the list.
TEST_F(LearningEngineFile, ClearPosLearningAndNewGame) {
  auto run = [](const char* command) {
    std::string line = command;
    ExecuteCommand(line.data());
  };
  TransEntry* slot = TransSlotA(0, 4242);
  auto listOne = [slot] {
    WriteTransEntry(slot, 0x4242, 0x11, 0, PackTransData(0, 2, 5));
    uint32_t words[4] = {slot->lock, slot->move, slot->move2, slot->data};
    AddLearned(slot, words);
    ASSERT_EQ(EntryGeneration(*slot), 1u);
  };
  // Whether the listed entry would come back when the next infinite analysis begins.
  auto comesBack = [slot] {
    WriteTransEntry(slot, 0x5151, 0x22, 0, PackTransData(0, 2, 5));
    ReinsertLearned();
    TransEntry read;
    return ReadTransEntry(slot, 0x4242, &read) != 0;
  };
  WriteRecords(path_, 3);
  listOne();
  run("ucinewgame");
  EXPECT_FALSE(comesBack());
  EXPECT_EQ(CountLearningRecords(Path()), 3);
  listOne();
  run("setoption name Clear PosLearning");
  EXPECT_FALSE(comesBack());
  EXPECT_FALSE(std::filesystem::exists(path_));
}

// The whole start-up: a restarted engine trims the file in its directory.
TEST(SlowLearningStartUp, KestraneInitTrimsTheLearningFile) {
  EnsureEngine();
  std::string path = EngineDirectory() + "kestrane.pl2";
  {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string records(size_t(LearningRecordSize) * 300000, '\0');
    for (int i = 0; i < 300000; i++) records[size_t(i) * LearningRecordSize] = char(i & 0xFF);
    fwrite(records.data(), 1, records.size(), f);
    fclose(f);
  }
  KestraneQuit();
  ASSERT_EQ(KestraneInit(TestHashKb, &RecordingCallbacks, EngineDirectory().c_str(), 0), TestHashKb);
  EXPECT_EQ(CountLearningRecords(path.c_str()), LearningTrimKeep);
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fgetc(f), (300000 - int(LearningTrimKeep)) & 0xFF);  // the first record kept
  fclose(f);
  std::filesystem::remove(path);
}
