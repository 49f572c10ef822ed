// Table files and path lists that cannot be used: copies of real tables cut short, zeroed or
// renamed in temporary directories, a .rtbw without its .rtbz, missing directories, empty
// entries and path lists of thousands of characters. Nothing crashes, and a table that
// cannot be used gives no result.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board_fixture.h"
#include "tablebase/syzygy.h"
#include "tablebase/syzygy_positions.h"

namespace fs = std::filesystem;

namespace {

// Each position has the kings on a1 and d5 and one white piece, so it is served only by its own
// table; damaging the KQvK files leaves RookWins answerable.
const char* const QueenWins = "8/8/8/3k4/8/8/8/K5Q1 w - - 0 1";  // KQvK, White wins
const char* const RookWins = "8/8/8/3k4/8/8/8/K6R w - - 0 1";    // KRvK, White wins

// A fresh board is loaded for every call, so probes never share position state; the tests expect
// SyzygyNoResult here whenever no usable table covers the position.
int Wdl(const char* fen) {
  BoardSetup setup;
  PlyState* root = setup.Load(fen);
  return SyzygyProbeWdl(setup.pos.get(), root);
}

// Only the success flag is used; the ranked moves written into the single static result are never
// read by these tests.
bool RootRanked(const char* fen) {
  BoardSetup setup;
  PlyState* root = setup.Load(fen);
  static SyzygyRootResult result;
  return SyzygyProbeRoot(setup.pos.get(), root, 0, &result);
}

// fs::resize_file both shrinks and extends, and extending adds zero bytes, which is how the
// "padded" case below grows a table.
void Truncate(const fs::path& file, uintmax_t size) { fs::resize_file(file, size); }

// The size must be read before the stream opens, because opening with trunc empties the file; the
// file then gets back the same length in zero bytes.
void ZeroFill(const fs::path& file) {
  const uintmax_t size = fs::file_size(file);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << std::string(size, '\0');
}

// Every test gets a fresh temporary directory holding copies of only the four KQvK and KRvK files,
// so damaging them never touches the shared tables.
class SyzygyFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SyzygySupported()) GTEST_SKIP() << "built without libfathom";
    dir_ = CopyTables(SyzygyTestDir(), {"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz"});
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    // The loaded tables are released before the copies they were read from are deleted.
    SyzygyRelease();
    RemoveDirectory(dir_);
  }
  fs::path File(const char* name) const { return fs::path(dir_) / name; }
  // From the expectations, the return value is the largest number of men among the usable tables
  // (3 here, 4 for the full directory, 0 for none), and the outcome of each file is recorded in
  // report_.
  int Use(const std::string& paths) { return SyzygyUsePaths(paths.c_str(), &report_); }

  std::string dir_;
  SyzygyFileReport report_{};
};

TEST_F(SyzygyFiles, SoundCopiesAreFound) {
  // Four files are found, and the largest endgame has three men.
  EXPECT_EQ(Use(dir_), 3);
  EXPECT_EQ(report_.tables, 4);
  EXPECT_EQ(report_.rejected, 0) << report_.problem;
  EXPECT_EQ(Wdl(QueenWins), SyzygyWin);
  EXPECT_EQ(Wdl(RookWins), SyzygyWin);
  EXPECT_TRUE(RootRanked(QueenWins));
}

// Each damaged KQvK file is left out with a reason; KRvK stays usable, KQvK gives no result.
TEST_F(SyzygyFiles, DamagedFilesGiveNoResult) {
  // what labels the failure message, damage alters the fresh copy, and reason is a phrase the
  // report's problem text must contain.
  struct Case {
    const char* what;
    void (*damage)(const fs::path& dir);
    const char* reason;
  } cases[] = {
      {"cut in half", [](const fs::path& d) { Truncate(d / "KQvK.rtbw", fs::file_size(d / "KQvK.rtbw") / 2); },
       "cut short"},
      {"cut to its first bytes", [](const fs::path& d) { Truncate(d / "KQvK.rtbw", 10); }, "cut short"},
      {"empty", [](const fs::path& d) { Truncate(d / "KQvK.rtbw", 0); }, "cut short"},
      {"cut by one 64-byte block",
       [](const fs::path& d) { Truncate(d / "KQvK.rtbw", fs::file_size(d / "KQvK.rtbw") - 64); }, "published size"},
      {"padded by one 64-byte block",
       [](const fs::path& d) { Truncate(d / "KQvK.rtbw", fs::file_size(d / "KQvK.rtbw") + 64); }, "published size"},
      {"zero-filled", [](const fs::path& d) { ZeroFill(d / "KQvK.rtbw"); }, "no table mark"},
      {"the rook's table renamed to the queen's",
       [](const fs::path& d) {
         // The file keeps KQvK's name but holds KRvK's table.
         fs::remove(d / "KQvK.rtbw");
         fs::copy_file(d / "KRvK.rtbw", d / "KQvK.rtbw");
       },
       "another endgame"},
      {"a directory in its place",
       [](const fs::path& d) {
         fs::remove(d / "KQvK.rtbw");
         fs::create_directory(d / "KQvK.rtbw");
       },
       "not a file"},
  };
  // TearDown then SetUp before each case releases the previous tables and makes fresh copies, so
  // only one damage is present at a time.
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    c.damage(dir_);
    // The result is still 3 because KRvK loads, and only the one damaged file is rejected.
    EXPECT_EQ(Use(dir_), 3) << c.what;
    EXPECT_EQ(report_.rejected, 1) << c.what;
    EXPECT_NE(std::string(report_.problem).find("KQvK.rtbw"), std::string::npos) << c.what << ": " << report_.problem;
    EXPECT_NE(std::string(report_.problem).find(c.reason), std::string::npos) << c.what << ": " << report_.problem;
    EXPECT_EQ(Wdl(QueenWins), SyzygyNoResult) << c.what;
    EXPECT_FALSE(RootRanked(QueenWins)) << c.what;
    // The rook's table has to be unaffected by the damage to the queen's.
    EXPECT_EQ(Wdl(RookWins), SyzygyWin) << c.what;
  }
}

// The win/draw/loss file alone serves the search; the root ranking needs distance to zero.
TEST_F(SyzygyFiles, WinDrawLossFileWithoutItsDistanceFile) {
  // Only the distance-to-zero file goes, so KQvK keeps its win/draw/loss data.
  fs::remove(File("KQvK.rtbz"));
  EXPECT_EQ(Use(dir_), 3);
  EXPECT_EQ(Wdl(QueenWins), SyzygyWin);
  EXPECT_FALSE(RootRanked(QueenWins));
  EXPECT_TRUE(RootRanked(RookWins));
}

TEST_F(SyzygyFiles, OddPathLists) {
  const std::string missing = "/nonexistent/kestrane/tables";
  const std::string longName = "/" + std::string(5000, 'x');
  std::string manyEntries;
  for (int i = 0; i < 300; ++i) manyEntries += missing + std::to_string(i) + ":";
  // Entries are separated by ':'. largest is the expected return, and with 300 missing entries
  // before it dir_ is the 301st entry, which the expected 0 shows lies beyond the directories
  // searched.
  struct Case {
    std::string paths;
    int largest;
  } cases[] = {
      {"", 0},
      {":::", 0},
      {missing, 0},
      {missing + ":" + dir_, 3},
      {"::" + dir_ + "::", 3},
      {longName + ":" + dir_, 3},
      {longName, 0},
      {dir_ + "/KQvK.rtbw", 0},  // a file, not a directory
      {manyEntries + dir_, 0},   // past the directories searched
      {dir_ + ":" + dir_, 3},    // the same files twice
  };
  // Each call replaces whatever was loaded before, so a list with no usable directory must leave
  // the rook position with no result even right after a case that loaded it.
  for (const Case& c : cases) {
    EXPECT_EQ(Use(c.paths), c.largest) << c.paths.substr(0, 100);
    EXPECT_EQ(Wdl(RookWins), c.largest ? SyzygyWin : SyzygyNoResult) << c.paths.substr(0, 100);
  }
}

// From the cases, a stem is accepted only with the king first on each side, one 'v', upper-case
// known letters and three to seven men; "KvK", a second king, lower case, 'X', eight men and the
// empty stem all give 0.
TEST(SyzygyNames, MenOfTableNames) {
  struct Case {
    const char* stem;
    int men;
  } cases[] = {{"KQvK", 3},  {"KRPvKR", 5}, {"KQRBNPvK", 7}, {"KvK", 0},  {"KQvKQK", 0},    {"QKvK", 0},
               {"KQKvK", 0}, {"KQ", 0},     {"KQvk", 0},     {"KXvK", 0}, {"KQQQQQQvK", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(SyzygyNameMen(c.stem), c.men) << c.stem;
}

// Probes from three threads while a fourth replaces the tables again and again: every answer
// is the true one or none.
TEST(SyzygyThreads, ProbesDuringNewPaths) {
  if (!SyzygySupported()) GTEST_SKIP() << "built without libfathom";
  SyzygyFileReport report;
  // The full test directory holds every 3- and 4-man table, so the largest is 4.
  ASSERT_EQ(SyzygyUsePaths(SyzygyTestDir(), &report), 4);
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0}, answered{0};
  std::vector<std::thread> probers;
  // Each prober has its own board. A value other than a win or no result counts as wrong; while
  // the tables are gone a prober may only see SyzygyNoResult.
  for (int t = 0; t < 3; ++t) {
    probers.emplace_back([&] {
      BoardSetup setup;
      PlyState* root = setup.Load(RookWins);
      while (!done.load()) {
        const int wdl = SyzygyProbeWdl(setup.pos.get(), root);
        if (wdl != SyzygyWin && wdl != SyzygyNoResult) wrong++;
        if (wdl == SyzygyWin) answered++;
      }
    });
  }
  // The replacements alternate with i = 0 going to the missing directory first, so the tables are
  // unloaded and reloaded ten times each while the probers run.
  for (int i = 0; i < 20; ++i) {
    SyzygyUsePaths(i % 2 ? SyzygyTestDir() : "/nonexistent", &report);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The test ends with the tables loaded and waits briefly, giving the probers time to record
  // answers.
  SyzygyUsePaths(SyzygyTestDir(), &report);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The probers are joined before the counters are read.
  done = true;
  for (std::thread& t : probers) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(answered.load(), 0);
  SyzygyRelease();
}

}  // namespace
