// `kestrane tb gen` and `kestrane tb compress` run as users run them: a real process writing
// real files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kestrane.h"
#include "tablebase/datacomp_files.h"
#include "tablebase/probe.h"
#include "tablebase/registry.h"
#include "tablebase/registry_fixture.h"

namespace {

// Runs the kestrane program built with the tests.
CommandRun RunKestrane(const std::string& arguments) { return RunShell(KestraneProgram() + " " + arguments); }

// Returns -1 when the file does not exist.
off_t FileSize(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

class TbGenCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests run the real program and skip when it has not been built beside them.
    if (access(KestraneProgram().c_str(), X_OK) != 0) GTEST_SKIP() << "kestrane is not built beside the tests";
    ASSERT_FALSE(scratch.path.empty());
    dir = scratch.path;
  }
  // The scratch directory is made before SetUp runs; an empty path means it could not be made.
  TempDirectory scratch{"kestrane-tbgen"};
  std::string dir;
};

TEST_F(TbGenCommand, WritesBothSidesAndOneLinePerTable) {
  CommandRun run = RunKestrane("tb gen --out " + dir + " krk");
  EXPECT_EQ(run.status, 0) << run.out;
  // Each side of krk gets its own file, with these exact sizes.
  EXPECT_EQ(FileSize(dir + "/krk.nbw"), 27030);
  EXPECT_EQ(FileSize(dir + "/krk.nbb"), 28644);
  EXPECT_NE(run.out.find("krk"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("longest win 16"), std::string::npos) << run.out;
  // With output captured, stderr is not a terminal, so no carriage-return progress bar may appear.
  EXPECT_EQ(run.out.find('\r'), std::string::npos) << "no progress bar when stderr is not a terminal";
}

// --plan names every table a generation makes, each once, after the tables it reads, and
// writes nothing.
TEST_F(TbGenCommand, PlanListsTablesInTheOrderMade) {
  // Every table kqkp reads comes before kqkp itself, one name per line, and --plan writes no file.
  CommandRun run = RunKestrane("tb gen --plan --out " + dir + " kqkp");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "knk\nkqk\nkqkn\nkbk\nkqkb\nkrk\nkqkr\nkqkq\nkpk\nkqkp\n");
  EXPECT_EQ(FileSize(dir + "/kqk.nbw"), -1);
  // Even with --plan, naming the weaker side first is refused with status 1.
  run = RunKestrane("tb gen --plan krkq");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("stronger side first"), std::string::npos) << run.out;
}

TEST_F(TbGenCommand, RefusesWhatItCannotMake) {
  struct Case {
    const char* arguments;
    int status;
    const char* says;
  };
  // From the cases, usage and size refusals exit with 2, and bad names and unwritable directories
  // exit with 1.
  static const Case cases[] = {
      {"tb gen --out DIR kqrkrn", 2, "six-piece"},
      {"tb gen --out DIR kxk", 1, "not an endgame"},
      {"tb gen --out DIR krkq", 1, "stronger side first"},
      {"tb gen --out DIR/missing/deeper kqk", 1, "cannot write"},
      {"tb gen --all 6", 2, "six-piece"},
      {"tb gen --all 5", 2, "one by one"},
      {"tb gen --out DIR kqqqqkq", 2, "not an endgame"},
      {"tb gen", 2, "usage"},
  };
  // The first DIR is replaced with the fixture's directory.
  for (const Case& c : cases) {
    std::string arguments = c.arguments;
    size_t at = arguments.find("DIR");
    if (at != std::string::npos) arguments.replace(at, 3, dir);
    CommandRun run = RunKestrane(arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.arguments << ": " << run.out;
  }
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// `kestrane tb compress`: compressed copies that register and read like the plain files,
// plain files kept unless --remove, and a refused directory reported.
class DatacompCommand : public TablebaseFixture {};

TEST_F(DatacompCommand, CompressedCopiesReadLikeThePlainFiles) {
  const int krk = EndgameRecordByName("krk");
  struct Case {
    const char* options;
    bool plainKept;
  };
  // The run is made once keeping the plain files and once with --remove.
  const Case cases[] = {{"", true}, {"--remove ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    for (int side = 0; side < 2; side++) {
      // In each 64-byte block the first 20 bytes cycle 0..4 and the rest are zero.
      Bytes plain(TablePartBytes(krk, side));
      for (size_t i = 0; i < plain.size(); i++) plain[i] = uint8_t(i % 64 < 20 ? i % 5 : 0);
      WriteBytes(dir.File(TableFileName(krk, side)), plain);
    }
    CommandRun run = RunKestrane(std::string("tb compress ") + c.options + dir.path);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("total: 2 files"), std::string::npos) << run.out;
    for (int side = 0; side < 2; side++) {
      EXPECT_TRUE(Exists(dir.File(TableFileName(krk, side) + ".emd")));
      EXPECT_EQ(Exists(dir.File(TableFileName(krk, side))), c.plainKept);
    }
    // Only the compressed files: they register, and a value in the last block reads back.
    for (int side = 0; side < 2; side++) remove(dir.File(TableFileName(krk, side)).c_str());
    ASSERT_EQ(InitExtern(dir.path), 3);
    ASSERT_NE(TbRecords[krk].side[1].compressed[0], nullptr);
    uint64_t last = TablePartBytes(krk, 1) - 1;
    int32_t raw;
    ASSERT_EQ(ReadTableValue(krk, 1, last, &raw), 1);
    // The expected byte is recomputed from the written pattern. A nonzero byte b reads back as b +
    // 32640, so last % 64 == 3 gives 32643, and zero reads 0.
    int b = int(last % 64 < 20 ? last % 5 : 0);
    EXPECT_EQ(raw, b == 0 ? 0 : b + 32640);
    TBExit();
    // initCalls is decremented to match the TBExit call made here.
    --initCalls;
    // The compressed files are removed so the next case starts with an empty directory.
    for (int side = 0; side < 2; side++) remove(dir.File(TableFileName(krk, side) + ".emd").c_str());
  }
}

TEST_F(DatacompCommand, MissingDirectoryIsReported) {
  // A missing directory exits with 1, and no argument at all exits with 2.
  CommandRun run = RunKestrane("tb compress " + dir.File("absent"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("cannot open directory"), std::string::npos) << run.out;
  EXPECT_EQ(RunKestrane("tb compress").status, 2);
}

}  // namespace
