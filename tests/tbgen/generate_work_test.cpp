// The generator's work directory: tables out of memory while others are solved, and taken
// up again by a later run instead of being solved again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tbgen/generate_tables.h"
#include "tbgen/generate_files.h"
#include "tablebase/generated_tables.h"
#include "tablebase/registry_fixture.h"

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
