// The exported tablebase functions against bad input: settings files, path lists, files of
// the wrong kind, cache sizes; no file stays open; the engine's start-up hook.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>

#include "api/engine_fixture.h"
#include "kestrane.h"
#include "search/tablebase_search.h"
#include "tablebase/registry.h"
#include "tablebase/registry_fixture.h"
#include "tablebase/tb_settings.h"

namespace {

// Record number of an endgame name, looked up with EndgameRecordByName.
int Record(const char* name) { return EndgameRecordByName(name); }

// Binary mode writes the text byte for byte, so "\r\n" line ends and the embedded NUL and 0xff
// bytes reach the file unchanged. A failure to open the file is not reported.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Runs with the current directory set to a directory, as KestraneInit leaves it.
class CurrentDirectory {
 public:
  // Saves the current directory, then switches to `path`. The destructor switches back, so
  // relative names such as "Morvelin.ini" resolve inside `path` only while the object lives. A
  // failure is recorded as a test failure and nothing is thrown.
  explicit CurrentDirectory(const std::string& path) {
    EXPECT_NE(getcwd(saved_, sizeof saved_), nullptr);
    EXPECT_EQ(chdir(path.c_str()), 0);
  }
  ~CurrentDirectory() { EXPECT_EQ(chdir(saved_), 0); }

 private:
  char saved_[PATH_MAX];
};

class TbExports : public TablebaseFixture {};

// Sizes are read as kilobytes and multiplied by 1024. Empty, zero, negative, unparsable text and
// "1" all fall back to 1 MB. Leading blanks and '+' are accepted, and digits before trailing junk
// still count. From 1048576 upward the result is MaxTableCacheBytes, while "1048575" still gives
// 1048575 * 1024.
TEST(TbSettings, CacheSizeText) {
  const uint64_t MB = 1048576;
  struct Case {
    const char* text;
    uint64_t bytes;
  } cases[] = {
      {"", MB},
      {"4096", 4096 * 1024},
      {"  8192 ", 8192 * 1024},
      {"+2048", 2048 * 1024},
      {"1", MB},
      {"0", MB},
      {"-4096", MB},
      {"-99999999999999999999", MB},
      {"junk", MB},
      {"3000junk", 3000 * 1024},
      {"99999999999999999999999", MaxTableCacheBytes},
      {"2147483647", MaxTableCacheBytes},
      {"1048576", MaxTableCacheBytes},
      {"1048575", 1048575ull * 1024},
  };
  for (const Case& c : cases) EXPECT_EQ(CacheBytesOfText(c.text), c.bytes) << c.text;
  // The integer form keeps the same limits at its extremes: INT32_MIN falls back to 1 MB and
  // INT64_MAX clamps, so the multiplication by 1024 must not overflow.
  EXPECT_EQ(CacheBytesOfKilobytes(INT32_MIN), MB);
  EXPECT_EQ(CacheBytesOfKilobytes(INT64_MAX), MaxTableCacheBytes);
}

// Each case writes the settings file and checks through TBMaxPiece whether its Path was used: 3
// when the krk files are found, 0 otherwise. Section and key match without regard to case or
// surrounding blanks, CRLF and quotes are accepted, and a bad cache value does not stop the path
// from being used. A Path outside the [Tablebase] section is ignored.
TEST_F(TbExports, SettingsFileGivesPathAndCache) {
  WriteTableFiles(dir.path, Record("krk"));
  TempDirectory engine;
  // The settings file is written and read by a relative name, so the engine directory must be
  // current while TBInit runs.
  CurrentDirectory inEngine(engine.path);
  // Contains an embedded NUL; the std::string built from sizeof minus one keeps it, instead of
  // stopping there.
  static const char Junk[] = "\x01\xff[Table\0base]\n=\n==\n[\n]]\nPath\n";
  struct Case {
    const char* what;
    std::string text;
    int pieces;
  } cases[] = {
      {"plain", "[Tablebase]\nPath=" + dir.path + "\nCacheSizeKB=4096\n", 3},
      {"windows lines, blanks, other case", "; tables\r\n[ tablebase ]\r\n  path =  " + dir.path + "  \r\n", 3},
      {"junk cache", "[Tablebase]\nCacheSizeKB=lots\nPath=" + dir.path + "\n", 3},
      {"negative cache", "[Tablebase]\nCacheSizeKB=-5000\nPath=" + dir.path + "\n", 3},
      {"huge cache", "[Tablebase]\nCacheSizeKB=99999999999999999999\nPath=" + dir.path + "\n", 3},
      {"quoted", "[Tablebase]\nPath=\"" + dir.path + "\"\n", 3},
      {"other section", "[Engine]\nPath=" + dir.path + "\n[Tablebase]\nCacheSizeKB=2048\n", 0},
      {"no section", "Path=" + dir.path + "\n", 0},
      {"junk", std::string(Junk, sizeof Junk - 1) + std::string(5000, 'x'), 0},
      {"long line before", "[Tablebase]\n" + std::string(100000, 'p') + "\nPath=" + dir.path + "\n", 3},
      {"empty path", "[Tablebase]\nPath=\n", 0},
  };
  for (const Case& c : cases) {
    WriteText("Morvelin.ini", c.text);
    TBInit();
    EXPECT_EQ(TBMaxPiece(), c.pieces) << c.what;
    TBExit();
  }
  // With the settings file removed, TBInit finds no path and registers nothing.
  ASSERT_EQ(remove("Morvelin.ini"), 0);
  TBInit();
  EXPECT_EQ(TBMaxPiece(), 0);
  TBExit();
}

// Entries named like tables but not regular files of the expected size are rejected, and none of
// them stays open. Only the black side of kqk, a sparse file of the right size, is registered.
TEST_F(TbExports, FilesOfTheWrongKindAreSkipped) {
  const int krk = Record("krk");
  ASSERT_EQ(mkdir(dir.File("krk.nbw").c_str(), 0755), 0);                  // a directory
  ASSERT_EQ(mkfifo(dir.File("krk.nbb").c_str(), 0644), 0);                 // a pipe: must not hang
  ASSERT_EQ(symlink("/nonexistent/kqk", dir.File("kqk.nbw").c_str()), 0);  // dangling link
  WriteSparseFile(dir.File("kqk.nbb"), TablePartBytes(Record("kqk"), 1));
  WriteSparseFile(dir.File("krkp.nbw"), TablePartBytes(Record("krkp"), 0) / 2);  // truncated
  WriteSparseFile(dir.File("krkp.nbb"), TablePartBytes(Record("krkp"), 1) * 3);  // oversized (twice: two-byte entries)
  WriteSparseFile(dir.File("kbk.nbw"), TablePartBytes(Record("kbk"), 0));
  // Root reads a file whatever its mode, so the unreadable case only applies to other users. The
  // check on kbk below expects the file to be registered when run as root.
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(dir.File("kbk.nbw").c_str(), 0), 0);  // unreadable
  }
  const int before = OpenFileCount();
  const int pieces = InitExtern(dir.path);
  EXPECT_EQ(OpenFileCount(), before);
  EXPECT_FALSE(FileSideIsRegistered(krk, 0));
  EXPECT_FALSE(FileSideIsRegistered(krk, 1));
  EXPECT_FALSE(FileSideIsRegistered(Record("kqk"), 0));
  EXPECT_TRUE(FileSideIsRegistered(Record("kqk"), 1));
  EXPECT_FALSE(FileSideIsRegistered(Record("krkp"), 0));
  EXPECT_FALSE(FileSideIsRegistered(Record("krkp"), 1));
  EXPECT_EQ(FileSideIsRegistered(Record("kbk"), 0), geteuid() == 0);
  EXPECT_EQ(pieces, 3);
}

// Entries are split on ';' and ','. Blanks, empty entries, missing or overlong directories,
// drive-letter entries and a plain file are skipped. Only an entry naming the table directory
// registers krk, giving 3 pieces.
TEST_F(TbExports, PathListsOfAnyShape) {
  WriteTableFiles(dir.path, Record("krk"));
  std::string manyMissing;
  for (int i = 0; i < 100; ++i)
    manyMissing += "/no/such/" + std::string(200, char('a' + i % 26)) + (i % 3 ? ";" : ",;,");
  const std::string longName(5000, 'd'), longComponent = "/tmp/" + std::string(300, 'c');
  struct Case {
    std::string list;
    int pieces;
  } cases[] = {
      {"", 0},
      {";;;,,,;", 0},
      {" ; , ", 0},
      {manyMissing, 0},
      {manyMissing + dir.path, 3},
      {longName + ";" + dir.path + ";" + longName, 3},
      {longComponent + "," + longComponent + "/" + longComponent, 0},
      {std::string(100000, ';') + dir.path, 3},
      {"C:\\tablebases;Z:;" + dir.path, 3},
      {dir.path + "/krk.nbw", 0},  // a file, not a directory
  };
  const int before = OpenFileCount();
  for (const Case& c : cases) {
    // The message is cut to 80 characters, because some lists run to 100000 characters.
    EXPECT_EQ(InitExtern(c.list), c.pieces) << c.list.substr(0, 80);
    TBExit();
    --initCalls;
  }
  // A null path list registers nothing and returns 0.
  EXPECT_EQ(TBInitExtern(nullptr, 0), 0);
  TBExit();
  EXPECT_EQ(OpenFileCount(), before);
}

TEST_F(TbExports, CacheSizesFromTheHost) {
  WriteTableFiles(dir.path, Record("krk"));
  // Every cache size the host can pass, negative and zero included, still finds the table. The
  // size never decides what is registered.
  for (int32_t kb : {INT32_MIN, -1, 0, 1, 1024, 65536, INT32_MAX}) {
    EXPECT_EQ(TBInitExtern(dir.path.c_str(), kb), 3) << kb;
    TBExit();
  }
}

// Registration opens no file. Each probe opens the file of its side and keeps it open: four probes
// over krk and kqk, both sides, leave four open. TBNewGame closes them all, and later probes open
// the files again.
TEST_F(TbExports, FilesOpenOnlyBetweenNewGames) {
  const int krk = Record("krk"), kqk = Record("kqk");
  WriteTableFiles(dir.path, krk);
  WriteTableFiles(dir.path, kqk);
  const int before = OpenFileCount();
  InitExtern(dir.path);
  EXPECT_EQ(OpenFileCount(), before);
  int32_t result;
  const char* fens[] = {"8/8/8/3k4/8/8/8/K6R w - - 0 1", "8/8/8/3k4/8/8/8/K6R b - - 0 1",
                        "8/8/8/3k4/8/8/8/K6Q w - - 0 1", "8/8/8/3k4/8/8/8/K6Q b - - 0 1"};
  for (const char* fen : fens) EXPECT_EQ(Probe(ProbeArgsOfFen(fen), &result), 1) << fen;
  EXPECT_EQ(OpenFileCount(), before + 4);
  TBNewGame();
  EXPECT_EQ(OpenFileCount(), before);
  for (const char* fen : fens) EXPECT_EQ(Probe(ProbeArgsOfFen(fen), &result), 1) << fen;
  TBExit();
  --initCalls;
  EXPECT_EQ(OpenFileCount(), before);
  // A file that vanishes after registration: the probe fails, nothing stays open.
  InitExtern(dir.path);
  // With the white krk file gone, only probes that need it fail (white to move in krk). The kqk
  // probe still answers, and TBNewGame leaves nothing open.
  ASSERT_EQ(remove(dir.File("krk.nbw").c_str()), 0);
  EXPECT_EQ(Probe(ProbeArgsOfFen(fens[0]), &result), 0);
  EXPECT_EQ(Probe(ProbeArgsOfFen(fens[2]), &result), 1);
  TBNewGame();
  EXPECT_EQ(OpenFileCount(), before);
}

// Only the first `count` entries are written, and never past EndgameRecordCount. present[5] and
// present[EndgameRecordCount] keep the 9 fill, and record 0 reads 0. The return value is the count
// given, even when it is negative; a null array returns 0.
TEST_F(TbExports, HasEndgamesFillsOnlyWhatItIsGiven) {
  WriteTableFiles(dir.path, Record("krk"));
  InitExtern(dir.path);
  uint8_t present[EndgameRecordCount + 8];
  memset(present, 9, sizeof present);
  EXPECT_EQ(TBHasEndgames(present, 5), 5);
  EXPECT_EQ(present[Record("krk")], 1);
  EXPECT_EQ(present[0], 0);
  EXPECT_EQ(present[5], 9);
  EXPECT_EQ(TBHasEndgames(present, int32_t(sizeof present)), int32_t(sizeof present));
  EXPECT_EQ(present[EndgameRecordCount], 9);
  EXPECT_EQ(TBHasEndgames(present, -3), -3);
  EXPECT_EQ(TBHasEndgames(nullptr, 10), 0);
}

// KestraneInit reads the settings file of the engine directory and hands the search the
// piece limit; KestraneQuit lets go again.
TEST_F(TbExports, EngineStartUpUsesTheSettingsFile) {
  WriteTableFiles(dir.path, Record("krk"));
  const std::string ini = EngineDirectory() + "Morvelin.ini";
  WriteText(ini, "[Tablebase]\nPath=" + dir.path + "\n");
  ASSERT_EQ(KestraneInit(TestHashKb, &RecordingCallbacks, EngineDirectory().c_str(), 0), TestHashKb);
  EXPECT_EQ(TBMaxPiece(), 3);
  EXPECT_EQ(TablebasePieceLimit, 3);
  // The file is removed before KestraneQuit, so the second KestraneInit finds no settings. The
  // piece limit must then stay 0 instead of keeping the earlier 3.
  ASSERT_EQ(remove(ini.c_str()), 0);
  KestraneQuit();
  EXPECT_EQ(TBMaxPiece(), 0);
  EXPECT_EQ(TablebasePieceLimit, 0);
  ASSERT_EQ(KestraneInit(TestHashKb, &RecordingCallbacks, EngineDirectory().c_str(), 0), TestHashKb);
  EXPECT_EQ(TablebasePieceLimit, 0);
}

}  // namespace
