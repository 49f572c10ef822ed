// Files written by the generator, read back through the records' index routines.
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tablebase/endgame_table.h"
#include "tablebase/generated_tables.h"
#include "tablebase/registry_fixture.h"
#include "tbgen/generate_files.h"
#include "tbgen/generate_moves.h"
#include "tbgen/generate_tables.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return bytes;
  int c;
  while ((c = fgetc(file)) != EOF) bytes.push_back(uint8_t(c));
  fclose(file);
  return bytes;
}

// The square lists of a generator position for an index routine.
void SquareLists(const GenPos& pos, int32_t white[24], int32_t black[24], int32_t* ep) {
  int used[2][6] = {};
  for (int i = 0; i < 24; i++) white[i] = black[i] = 0;
  for (int i = 0; i < pos.men; i++) {
    int32_t* list = pos.color[i] == 0 ? white : black;
    int kind = pos.kind[i];
    list[kind == GenKing ? 0 : 4 * kind + used[pos.color[i]][kind]++] = pos.sq[i];
  }
  *ep = TbNoEnPassant;
  if (pos.epMan >= 0) *ep = pos.sq[pos.epMan] + (pos.color[pos.epMan] == 0 ? -8 : 8);
}

// One entry of a file of one- or two-byte entries.
int EntryAt(const std::vector<uint8_t>& file, int width, uint64_t index) {
  if (width == 1) return int8_t(file[index]);
  return int16_t(uint16_t(file[2 * index] | file[2 * index + 1] << 8));
}

// Every legal position of the table, indexed by the record's routine, holds its value, in
// entries of `width` bytes.
void ExpectFileMatchesTable(const char* dir, const char* name, int width = 1) {
  const GenTable* table = GeneratedTable(name);
  ASSERT_NE(table, nullptr) << GeneratedTablesError();
  int record = EndgameRecordByName(name);
  ASSERT_GT(record, 0);
  const EndgameRecord& r = EndgameTable[record];
  int sides = (r.flags & EndgameSymmetric) ? 1 : 2;
  for (int side = 0; side < sides; side++) {
    std::vector<uint8_t> file = ReadFile(std::string(dir) + "/" + name + (side ? ".nbb" : ".nbw"));
    const uint64_t entries = side ? r.countBlack : r.countWhite;
    ASSERT_EQ(file.size(), entries * width) << name;
    TbIndexRoutine routine = side ? r.indexBlack : r.indexWhite;
    uint64_t checked = 0, wrong = 0;
    std::vector<bool> reached(entries);
    for (uint64_t n = 0; n < table->sideSize; n++) {
      GenPos pos;
      if (!GenDecode(&table->mat, side, n, &pos)) continue;
      int32_t white[24], black[24], ep;
      SquareLists(pos, white, black, &ep);
      uint64_t index = routine(white, black, ep, 0);
      ASSERT_LT(index, entries) << name;
      bool mateNow;
      int moves = GenValueMoves(GenStoredValue(table, side, n), &mateNow);
      const int expected = width == 1 ? EncodeTableByte(moves, mateNow) : EncodeTableWord(moves, mateNow);
      if (EntryAt(file, width, index) != expected && ++wrong <= 3)
        ADD_FAILURE() << name << " side " << side << " index " << index << ": file " << EntryAt(file, width, index)
                      << ", table " << moves;
      reached[index] = true;
      checked++;
    }
    EXPECT_EQ(wrong, 0u);
    // Indexes no legal position reaches hold the "no value" code.
    uint64_t unreached = 0;
    const int broken = width == 1 ? TbByteBroken : TbWordBroken;
    for (uint64_t i = 0; i < entries; i++)
      if (!reached[i]) {
        unreached++;
        EXPECT_EQ(EntryAt(file, width, i), broken) << name << " index " << i;
        if (EntryAt(file, width, i) != broken) break;
      }
    EXPECT_GT(checked, 0u);
  }
}

TEST(TbGenerateFiles, ThreePieceFilesHoldTheTables) {
  static const char* const names[] = {"kqk", "krk", "kpk"};
  const char* dir = GeneratedTablesDir(names, 3);
  ASSERT_NE(dir, nullptr) << GeneratedTablesError();
  for (const char* name : names) ExpectFileMatchesTable(dir, name);
}

// Black king a1, White king c1, rook e4 with Black to move is index 26 of krk.nbb: mated
// in some moves, never "no value".
TEST(TbGenerateFiles, KrkBlackIndexTwentySix) {
  static const char* const names[] = {"krk"};
  const char* dir = GeneratedTablesDir(names, 1);
  ASSERT_NE(dir, nullptr) << GeneratedTablesError();
  std::vector<uint8_t> file = ReadFile(std::string(dir) + "/krk.nbb");
  ASSERT_EQ(file.size(), 28644u);
  bool mateNow;
  int moves = GenValueMoves(GeneratedValueOfFen("8/8/8/8/4R3/8/8/k1K5 b - - 0 1"), &mateNow);
  EXPECT_LT(moves, 0);
  EXPECT_EQ(int8_t(file[26]), EncodeTableByte(moves, mateNow));
}

TEST(SlowTbGenerateFiles, PawnsOnBothSidesWithEnPassant) {
  static const char* const names[] = {"kpkp"};
  const char* dir = GeneratedTablesDir(names, 1);
  ASSERT_NE(dir, nullptr) << GeneratedTablesError();
  ExpectFileMatchesTable(dir, "kpkp");
}

// Distances past a byte. A session whose values past `byteLimit` take two bytes solves each
// table as the one-byte session does: kqk and krk widen during their passes, kpk starts wide
// because a promotion reaches kqk.
TEST(TbGenerateWide, TwoByteValuesMatchOneByte) {
  GenSession* wide = new GenSession;
  GenSessionInit(wide, nullptr, nullptr);
  wide->byteLimit = 9;
  for (const char* name : {"kqk", "krk", "kpk"}) {
    const GenTable* table = GenerateEndgame(wide, name);
    ASSERT_NE(table, nullptr) << wide->error;
    const GenTable* narrow = GeneratedTable(name);
    ASSERT_NE(narrow, nullptr) << GeneratedTablesError();
    EXPECT_TRUE(table->wide) << name;
    EXPECT_FALSE(narrow->wide) << name;
    EXPECT_EQ(table->maxValue, narrow->maxValue) << name;
    uint64_t wrong = 0;
    for (int side = 0; side < 2; side++)
      for (uint64_t n = 0; n < table->sideSize; n++)
        wrong += GenStoredValue(table, side, n) != GenStoredValue(narrow, side, n);
    EXPECT_EQ(wrong, 0u) << name;
  }
  GenSessionFree(wide);
  delete wide;
}

// A table with distances past a byte is written with two-byte entries, and the reader takes
// the width from the files' size.
class TbGenerateWideFiles : public TablebaseFixture {};

TEST_F(TbGenerateWideFiles, LongDistancesGiveTwoByteEntries) {
  const GenTable* table = GeneratedTable("krk");
  ASSERT_NE(table, nullptr) << GeneratedTablesError();
  GenSession* session = new GenSession;
  GenSessionInit(session, nullptr, dir.path.c_str());
  ASSERT_TRUE(GenWriteTableFiles(session, table, 1)) << session->error;
  delete session;
  ExpectFileMatchesTable(dir.path.c_str(), "krk", 2);
  ASSERT_GT(InitExtern(dir.path), 0);
  for (const char* fen :
       {"8/8/8/3k4/8/8/8/K6R w - - 0 1", "8/8/8/8/4R3/8/8/k1K5 b - - 0 1", "8/8/8/8/8/2k5/8/K6R b - - 0 1"}) {
    bool mateNow;
    const int moves = GenValueMoves(GeneratedValueOfFen(fen), &mateNow);
    int32_t result = 0;
    ASSERT_TRUE(Probe(ProbeArgsOfFen(fen), &result)) << fen;
    EXPECT_EQ(result, moves) << fen;
  }
}

}  // namespace

// The generator's work directory: tables out of memory while others are solved, and taken
// up again by a later run instead of being solved again.
namespace {

namespace fs = std::filesystem;

// A session over a work directory in which every table may leave memory.
struct WorkSession {
  GenSession* session = new GenSession;
  int reused = 0, solved = 0;
  explicit WorkSession(const std::string& workDir) {
    GenSessionInit(session, nullptr, nullptr);
    session->hooks.state = this;
    session->workDir = workDir.c_str();
    session->workMinSideSize = 0;
    session->done = [](void* state, const GenSummary* s) {
      WorkSession* w = static_cast<WorkSession*>(state);
      (s->reused ? w->reused : w->solved)++;
    };
  }
  ~WorkSession() {
    GenSessionFree(session);
    delete session;
  }
};

// Every value of a table equals the shared in-memory session's.
void ExpectSameValues(const GenTable* table, const char* name) {
  ASSERT_NE(table, nullptr);
  const GenTable* reference = GeneratedTable(name);
  ASSERT_NE(reference, nullptr) << GeneratedTablesError();
  ASSERT_FALSE(table->parked) << name;
  uint64_t wrong = 0;
  for (int side = 0; side < 2; side++)
    for (uint64_t n = 0; n < table->sideSize; n++)
      wrong += GenStoredValue(table, side, n) != GenStoredValue(reference, side, n);
  EXPECT_EQ(wrong, 0u) << name;
}

TEST(TbGenerateWork, TablesLeaveMemoryAndComeBack) {
  TempDirectory dir;
  WorkSession run(dir.path);
  const GenTable* kqk = GenerateEndgame(run.session, "kqk");
  ASSERT_NE(kqk, nullptr) << run.session->error;
  ASSERT_NE(GenerateEndgame(run.session, "krk"), nullptr) << run.session->error;
  EXPECT_TRUE(kqk->parked);  // krk reads no queen
  // A probe of a parked table brings it back.
  GenPos queen{};
  queen.men = 3, queen.epMan = -1;
  const int8_t squares[3] = {0, 63, 27}, kinds[3] = {GenKing, GenKing, 5}, colours[3] = {0, 1, 0};
  for (int i = 0; i < 3; i++) queen.sq[i] = squares[i], queen.kind[i] = kinds[i], queen.color[i] = colours[i];
  EXPECT_EQ(GenProbe(run.session, &queen), GeneratedValue(&queen));
  EXPECT_FALSE(kqk->parked);
  // kpk reads every promotion's table: each left memory while the next was solved.
  ASSERT_NE(GenerateEndgame(run.session, "kpk"), nullptr) << run.session->error;
  EXPECT_EQ(run.solved, 5);
  for (int i = 0; i < run.session->count; i++) {
    const GenTable* table = run.session->tables[i];
    EXPECT_TRUE(table->saved) << table->mat.name;
    EXPECT_TRUE(fs::exists(dir.File(std::string(table->mat.name) + ".work"))) << table->mat.name;
    ExpectSameValues(table, table->mat.name);
  }
}

TEST(TbGenerateWork, ALaterRunTakesUpSavedTables) {
  TempDirectory dir;
  {
    WorkSession first(dir.path);
    ASSERT_NE(GenerateEndgame(first.session, "kpk"), nullptr) << first.session->error;
  }
  WorkSession second(dir.path);
  const GenTable* kpk = GenerateEndgame(second.session, "kpk");
  ExpectSameValues(kpk, "kpk");
  EXPECT_EQ(second.reused, 1);
  EXPECT_EQ(second.solved, 0);
  EXPECT_EQ(second.session->count, 1);  // the promotions' tables were not needed
}

// A work file cut short, of another table, or of another size is not trusted: the table is
// solved again and its file written anew.
TEST(TbGenerateWork, DamagedWorkFilesAreSolvedAgain) {
  struct Case {
    const char* what;
    void (*damage)(const TempDirectory& dir);
  } cases[] = {
      {"cut short", [](const TempDirectory& d) { fs::resize_file(d.File("krk.work"), 1000); }},
      {"padded",
       [](const TempDirectory& d) { fs::resize_file(d.File("krk.work"), fs::file_size(d.File("krk.work")) + 1); }},
      {"another table's",
       [](const TempDirectory& d) {
         fs::remove(d.File("krk.work"));
         fs::copy_file(d.File("kqk.work"), d.File("krk.work"));
       }},
      {"emptied", [](const TempDirectory& d) { fs::resize_file(d.File("krk.work"), 0); }},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    {
      WorkSession first(dir.path);
      ASSERT_NE(GenerateEndgame(first.session, "kqk"), nullptr);
      ASSERT_NE(GenerateEndgame(first.session, "krk"), nullptr);
    }
    c.damage(dir);
    WorkSession second(dir.path);
    ExpectSameValues(GenerateEndgame(second.session, "krk"), "krk");
    EXPECT_EQ(second.solved, 1) << c.what;
    EXPECT_EQ(second.reused, 0) << c.what;
    WorkSession third(dir.path);
    ExpectSameValues(GenerateEndgame(third.session, "krk"), "krk");
    EXPECT_EQ(third.reused, 1) << c.what;
  }
}

}  // namespace
