/*
 * Tests loading the learning file into the transposition table at the start of a search. The
 * fixture points the global TransTableA/TransTableB pointers and TransSize at its own 8192-entry
 * vectors, restores them in TearDown, and keeps a Position whose root ply is set from a FEN.
 * Records are built as a search would store them, appended to the file and loaded with
 * LoadLearningFrom; the checks then read table entries or LearnedRootMove. The cases cover the
 * root record and its reply, the option and signature gates, board distance and piece-count
 * limits, the deadline, damaged or garbage data, and what happens to entries already in the table.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/notation.h"
#include "board/geometry.h"
#include "board/position.h"
#include "board/make_move.h"
#include "board/board_fixture.h"
#include "protocol/options.h"
#include "search/learning/position_learning.h"
#include "search/learning/learning_file.h"
#include "search/learning/learning_temp_dir.h"
#include "search/learning/learning_record.h"
#include "search/time_control.h"
#include "search/trans_table.h"

// The start position with seven pawns of each side one step forward: 28 squares differ.
static const char Shifted28[] = "rnbqkbnr/7p/ppppppp1/8/8/PPPPPPP1/7P/RNBQKBNR w KQkq - 0 1";
// The same without the knight on b1: 29 squares differ.
static const char Shifted29[] = "rnbqkbnr/7p/ppppppp1/8/8/PPPPPPP1/7P/R1BQKBNR w KQkq - 0 1";

// The search position on a FEN, with a transposition table of the fixture's own.
class LearningLoad : public LearningTempDir {
 protected:
  // Entries in each of the four tables.
  static constexpr uint32_t Size = 8192;
  void SetUp() override {
    LearningTempDir::SetUp();
    BuildGeometryTables();
    SetOptionDefaults();
    // The engine's table pointers and size are saved so TearDown can put them back; loads in these
    // tests write only into tables_.
    saved_ = {TransTableA[0], TransTableA[1], TransTableB[0], TransTableB[1]};
    savedSize_ = TransSize;
    // Four zeroed tables: tables_[0] and [1] serve as table A indexed by side, tables_[2] and [3]
    // as table B.
    for (auto& t : tables_) t.assign(Size, TransEntry{0, 0, 0, 0});
    TransTableA[0] = tables_[0].data(), TransTableA[1] = tables_[1].data();
    TransTableB[0] = tables_[2].data(), TransTableB[1] = tables_[3].data();
    TransSize = Size;
    pos_.reset(new Position());
    SetRoot(StartFen);
  }
  void TearDown() override {
    ClearLearnedList();
    TransTableA[0] = saved_[0], TransTableA[1] = saved_[1];
    TransTableB[0] = saved_[2], TransTableB[1] = saved_[3];
    TransSize = savedSize_;
    SetOptionDefaults();
    LearningTempDir::TearDown();
  }
  // Sets ply 0 from a FEN: side and flags from the parse, key1 and key2 from ComputeKeys on the
  // board; a failed parse returns from SetRoot only.
  void SetRoot(const char* fen) {
    RootState state;
    ASSERT_TRUE(ParseFen(fen, pos_->board, &state));
    root_ = &pos_->plies[0];
    root_->side = int8_t(state.side);
    root_->flags = state.flags;
    ComputeKeys(pos_->board, &root_->key1, &root_->key2);
  }
  // A record as a search of `fen` under the current options would store it.
  static LearningRecord Record(const char* fen, const char* best, const char* reply = nullptr, int score = 30,
                               int depth = 8, uint8_t bound = 0) {
    // Zeroing first leaves every field not set below, such as secondMove, at 0; the damage cases
    // show that a nonzero secondMove is refused.
    LearningRecord r;
    memset(&r, 0, sizeof r);
    RootState state;
    EXPECT_TRUE(ParseFen(fen, r.board, &state));
    // Square 0 is cleared; only squares 1 to 64 count as the board.
    r.board[0] = 0;
    r.side = uint8_t(state.side);
    // The same ComputeKeys that SetRoot uses for key1 and key2, so a record of the root lands in
    // the root's slot with the root's lock.
    ComputeKeys(r.board, &r.slotKey, &r.lock);
    // Occupied squares, e.g. 32 for the start position.
    for (int sq = 1; sq <= 64; sq++) r.pieceCount += r.board[sq] != 0;
    r.bestMove = ParseMoveText(r.board, best, state.side);
    EXPECT_NE(r.bestMove, 0u) << best;
    if (reply) {
      int8_t after[65];
      // The reply is parsed on a copy where only the best move's piece has moved from its
      // from-square to its to-square; nothing else, such as a castling rook, is moved.
      memcpy(after, r.board, sizeof after);
      after[MoveTo(r.bestMove)] = after[MoveFrom(r.bestMove)];
      after[MoveFrom(r.bestMove)] = 0;
      r.reply = ParseMoveText(after, reply, state.side ^ 1);
      EXPECT_NE(r.reply, 0u) << reply;
    }
    r.score = int16_t(score);
    r.depth = int8_t(depth);
    r.bound = bound;
    // Taken from the current options, so the record matches a load made under the same settings.
    r.signature = SettingsSignature();
    return r;
  }
  void Write(const std::vector<LearningRecord>& records) {
    for (const LearningRecord& r : records) ASSERT_TRUE(AppendLearningRecord(Path(), &r));
  }
  // An INT32_MAX deadline lets the load read the whole file.
  int Load() { return LoadLearningFrom(Path(), pos_.get(), root_, INT32_MAX); }
  // The table-A entry for a record's position, when there is one.
  static int Entry(const LearningRecord& r, TransEntry* out) {
    // Looks in table A at the slot for the record's side and slotKey, and matches the entry
    // against the record's lock.
    return ReadTransEntry(TransSlotA(r.side, r.slotKey), r.lock, out);
  }
  // Only table A is scanned; table B may legitimately hold displaced entries.
  static int TableIsEmpty() {
    for (int t = 0; t < 2; t++)
      for (uint32_t i = 0; i < Size; i++)
        if (TransTableA[t][i].lock || TransTableA[t][i].data || TransTableA[t][i].move) return 0;
    return 1;
  }

  std::unique_ptr<Position> pos_;
  PlyState* root_ = nullptr;
  std::vector<TransEntry> tables_[4];
  std::vector<TransEntry*> saved_;
  uint32_t savedSize_ = 0;
};

// The root entry gets the best move, score 45, depth 9, a lower bound and generation 0. The reply
// becomes an entry of the position after e2e4 from Black's side, with the score negated to -45,
// depth one less at 8, the bound flipped to upper and generation 0.
TEST_F(LearningLoad, RootRecordGivesTheMoveAndTheReplyEntry) {
  LearningRecord r = Record(StartFen, "e2e4", "c7c5", 45, 9, LearnedLowerBound);
  Write({r});
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(LearnedRootMove(), r.bestMove);
  TransEntry e;
  ASSERT_TRUE(Entry(r, &e));
  EXPECT_EQ(e.move, r.bestMove);
  EXPECT_EQ(e.move2, 0u);
  EXPECT_EQ(EntryScore(e), 45);
  EXPECT_EQ(EntryDepth(e), 9);
  EXPECT_TRUE(EntryIsLower(e));
  EXPECT_EQ(EntryGeneration(e), 0u);

  // Moving the root to the position after e2e4 lets root_->key1 and key2 address that child's
  // entry.
  SetRoot("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  TransEntry child;
  ASSERT_TRUE(ReadTransEntry(TransSlotA(Black, root_->key1), root_->key2, &child));
  EXPECT_EQ(child.move, r.reply);
  EXPECT_EQ(EntryScore(child), -45);
  EXPECT_EQ(EntryDepth(child), 8);
  EXPECT_TRUE(EntryIsUpper(child));
  EXPECT_EQ(EntryGeneration(child), 0u);
}

// Round trip: the search calls record a result, StoreLearningTo appends it as one record, and
// loading at the same root puts d2d4 with depth 6 back into table A.
TEST_F(LearningLoad, StoredSearchIsLoadedByTheNextSearchOfThePosition) {
  BeginLearningSearch(0);
  NoteFirstMoveResult(3, -80, -25, 25);
  NoteLearningLine(ParseMoveText(pos_->board, "d2d4", White), 12, 6, 0);
  StoreLearningTo(Path(), pos_.get(), root_, ParseMoveText(pos_->board, "d7d5", Black), 1, 0);
  ASSERT_EQ(CountLearningRecords(Path()), 1);
  EXPECT_EQ(Load(), 1);
  TransEntry e;
  ASSERT_TRUE(ReadTransEntry(TransSlotA(White, root_->key1), root_->key2, &e));
  EXPECT_EQ(e.move, ParseMoveText(pos_->board, "d2d4", White));
  EXPECT_EQ(EntryDepth(e), 6);
}

TEST_F(LearningLoad, NothingIsLoadedWithLearningOff) {
  Write({Record(StartFen, "e2e4", "e7e5")});
  // With PositionLearning at 0 nothing is read at all.
  PositionLearning = 0;
  EXPECT_EQ(Load(), 0);
  EXPECT_TRUE(TableIsEmpty());
}

TEST_F(LearningLoad, RecordUnderOtherSettingsIsNeverLoaded) {
  LearningRecord r = Record(StartFen, "e2e4", "e7e5");
  Write({r});
  // A different weight changes SettingsSignature, so the stored signature no longer matches; the
  // weight is reset before the table is checked.
  OptionWeights[WeightKingSafety] = 150;
  EXPECT_EQ(Load(), 0);
  OptionWeights[WeightKingSafety] = 100;
  EXPECT_TRUE(TableIsEmpty());
}

// Shifted28 differs from the start position on 28 squares and is loaded though it is not the root;
// Shifted29 differs on 29 and is skipped.
TEST_F(LearningLoad, BoardsDifferingOn29SquaresAreNotLoaded) {
  LearningRecord near = Record(Shifted28, "h2h4");
  LearningRecord far = Record(Shifted29, "h2h4");
  Write({near, far});
  EXPECT_EQ(Load(), 0);  // neither is the root itself
  EXPECT_EQ(LearnedRootMove(), 0u);
  TransEntry e;
  EXPECT_TRUE(Entry(near, &e));
  EXPECT_FALSE(Entry(far, &e));
}

// The start position has 32 pieces: the 22-piece record, 10 fewer, is loaded and the 21-piece one
// is not. With the 21-piece root, the 22-piece record has more pieces than the root and is
// skipped.
TEST_F(LearningLoad, RootMayHaveUpToTenPiecesMoreThanTheRecord) {
  // 22 and 21 pieces: the start position without ten or eleven of its pieces.
  LearningRecord ten = Record("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "a1b1");
  LearningRecord eleven = Record("4k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQk - 0 1", "a1b1");
  Write({ten, eleven});
  Load();
  TransEntry e;
  EXPECT_TRUE(Entry(ten, &e));
  EXPECT_FALSE(Entry(eleven, &e));
  // A root with fewer pieces than the record loads nothing of it.
  SetRoot("4k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQk - 0 1");
  // Only White's table A is cleared, since both records are White to move.
  memset(tables_[0].data(), 0, Size * sizeof(TransEntry));
  Load();
  EXPECT_FALSE(Entry(ten, &e));
}

// The reading stops once the search clock passes its deadline, before the next block of
// records: a deadline already passed reads nothing, and no deadline reads the whole file.
TEST_F(LearningLoad, ReadingStopsOnceTheDeadlinePasses) {
  LearningRecord r = Record(StartFen, "e2e4", "e7e5");
  Write({r});
  // The deadline is measured on the search clock started here; -1 has already passed when the load
  // begins.
  StartSearchClock();
  EXPECT_EQ(LoadLearningFrom(Path(), pos_.get(), root_, -1), 0);
  EXPECT_TRUE(TableIsEmpty());
  EXPECT_EQ(LoadLearningFrom(Path(), pos_.get(), root_, INT32_MAX), 1);
}

// Damaged records of the root position: none may reach the table.
struct DamageCase {
  const char* name;
  void (*damage)(LearningRecord* r);
};

// Each case spoils one part of an otherwise sound start-position record; where the board changes,
// the count and keys are redone so that only the intended damage remains.
static const DamageCase DamageCases[] = {
    {"rook through its own pawn", [](LearningRecord* r) { r->bestMove = MakeMoveWord(1, 17, WRook); }},
    {"bishop moving like a rook",
     [](LearningRecord* r) {
       // Squares run a1 = 1 upward, so this clears c2 and leaves the c1 bishop a clear straight
       // path to c3; only the way it moves is wrong.
       r->board[11] = 0;
       r->bestMove = MakeMoveWord(3, 19, WBishop);
       r->pieceCount--;
       ComputeKeys(r->board, &r->slotKey, &r->lock);
     }},
    {"knight that is not there", [](LearningRecord* r) { r->bestMove = MakeMoveWord(19, 36, WKnight); }},
    {"mover of the other side", [](LearningRecord* r) { r->bestMove = MakeMoveWord(53, 45, BPawn); }},
    {"square beyond the board", [](LearningRecord* r) { r->bestMove = MakeMoveWord(13, 93, WPawn); }},
    {"castling through pieces", [](LearningRecord* r) { r->bestMove = 0x8400385; }},
    {"keys of another board", [](LearningRecord* r) { r->lock ^= 1; }},
    {"slot key of another board", [](LearningRecord* r) { r->slotKey += 1; }},
    {"piece code that does not exist",
     [](LearningRecord* r) {
       r->board[40] = 12;
       r->pieceCount++;
       ComputeKeys(r->board, &r->slotKey, &r->lock);
     }},
    {"two white kings",
     [](LearningRecord* r) {
       r->board[36] = WKing;
       r->pieceCount++;
       ComputeKeys(r->board, &r->slotKey, &r->lock);
     }},
    {"side byte 2", [](LearningRecord* r) { r->side = 2; }},
    {"wrong piece count", [](LearningRecord* r) { r->pieceCount = 31; }},
    {"depth 0", [](LearningRecord* r) { r->depth = 0; }},
    {"bound byte with a generation", [](LearningRecord* r) { r->bound = 0x45; }},
    {"second move set", [](LearningRecord* r) { r->secondMove = 5; }},
};

// Each case starts from empty tables and a fresh file, so an entry left by an earlier case cannot
// hide or fake a result.
TEST_F(LearningLoad, DamagedRecordsNeverReachTheTable) {
  for (const DamageCase& c : DamageCases) {
    for (auto& t : tables_) std::fill(t.begin(), t.end(), TransEntry{0, 0, 0, 0});
    std::filesystem::remove(path_);
    LearningRecord r = Record(StartFen, "e2e4", "e7e5");
    c.damage(&r);
    Write({r});
    EXPECT_EQ(Load(), 0) << c.name;
    EXPECT_TRUE(TableIsEmpty()) << c.name;
  }
}

// A linear congruential sequence fills 96 * 500 + 50 bytes, none of which may pass the record
// checks; then a single record cut after 60 bytes is only a partial record and loads nothing.
TEST_F(LearningLoad, GarbageAndTruncatedFilesLoadNothing) {
  FILE* f = fopen(Path(), "wb");
  uint32_t x = 12345;
  for (int i = 0; i < 96 * 500 + 50; i++) {
    x = x * 1103515245 + 12345;
    fputc(int(x >> 24), f);
  }
  fclose(f);
  EXPECT_EQ(Load(), 0);
  EXPECT_TRUE(TableIsEmpty());

  std::filesystem::remove(path_);
  LearningRecord r = Record(StartFen, "e2e4", "e7e5");
  uint8_t bytes[LearningRecordSize];
  EncodeLearningRecord(&r, bytes);
  f = fopen(Path(), "wb");
  fwrite(bytes, 1, 60, f);  // cut mid-record
  fclose(f);
  EXPECT_EQ(Load(), 0);
  EXPECT_TRUE(TableIsEmpty());
}

TEST_F(LearningLoad, UnreadableFileLoadsNothing) {
  // A directory at the path cannot be read as a learning file.
  ASSERT_EQ(mkdir(Path(), 0755), 0);
  EXPECT_EQ(Load(), 0);
  EXPECT_TRUE(TableIsEmpty());
}

// The queen's path from d8 to a4 is blocked by its own pawns: the reply is refused, yet the root's
// move entry is still stored, Load returns 0, and Black's table A stays empty.
TEST_F(LearningLoad, UnsoundReplyKeepsTheMoveButNotTheReplyEntry) {
  LearningRecord r = Record(StartFen, "e2e4", "e7e5");
  r.reply = MakeMoveWord(60, 33, BQueen);  // d8a4 through the pawns
  Write({r});
  EXPECT_EQ(Load(), 0);
  TransEntry e;
  EXPECT_TRUE(Entry(r, &e));
  int nonEmpty = 0;
  for (uint32_t i = 0; i < Size; i++) nonEmpty += TransTableA[Black][i].lock != 0;
  EXPECT_EQ(nonEmpty, 0);
}

// A table-A entry already in the record's slot with generation 1 stays, and the record does not
// overwrite it. With generation 9 the record takes the slot and the old entry moves to table B
// under the same slot key.
TEST_F(LearningLoad, PermanentEntriesStayAndDisplacedEntriesMoveToTableB) {
  LearningRecord r = Record(StartFen, "e2e4", "e7e5");
  TransEntry* a = TransSlotA(White, r.slotKey);
  WriteTransEntry(a, 0x5EED, 0x99, 0, PackTransData(1, 3, 1));
  Write({r});
  Load();
  TransEntry e;
  EXPECT_TRUE(ReadTransEntry(a, 0x5EED, &e));  // generation 1 is kept

  WriteTransEntry(a, 0x5EED, 0x99, 0, PackTransData(1, 3, 9));
  Load();
  EXPECT_TRUE(Entry(r, &e));
  EXPECT_TRUE(ReadTransEntry(TransSlotB(White, r.slotKey), 0x5EED, &e));
  EXPECT_EQ(e.move, 0x99u);
}

TEST_F(LearningLoad, PreferOpenPositionsLoadsOnlyTheRootsSideToMove) {
  // With PreferOpenPositions set, only records with the root's side to move are loaded: the White
  // record goes in and the Black one does not.
  PreferOpenPositions = 1;
  LearningRecord white = Record(Shifted28, "h2h4");
  LearningRecord black = Record("rnbqkbnr/7p/ppppppp1/8/8/PPPPPPP1/7P/RNBQKBNR b KQkq - 0 1", "h7h5");
  Write({white, black});
  Load();
  TransEntry e;
  EXPECT_TRUE(Entry(white, &e));
  EXPECT_FALSE(Entry(black, &e));
}

// The root record followed by Size / 2 = 4096 records with a wrong signature is not loaded; with
// one fewer it is. So only the last Size / 2 records of the file are read.
TEST_F(LearningLoad, OnlyTheLastHalfTableOfRecordsIsRead) {
  std::vector<LearningRecord> records = {Record(StartFen, "e2e4", "e7e5")};
  LearningRecord other = Record(Shifted28, "h2h4");
  other.signature ^= 1;
  records.insert(records.end(), Size / 2, other);
  Write(records);
  EXPECT_EQ(Load(), 0);
  records.pop_back();
  std::filesystem::remove(path_);
  Write(records);
  EXPECT_EQ(Load(), 1);
}
