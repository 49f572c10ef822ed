/*
 * Tests the append-only learning record file: appending, counting, reading from a given index and
 * trimming to the newest records, including missing, partial, directory and unwritable paths.
 * Files are written either through AppendLearningRecord or raw with EncodeLearningRecord, then
 * checked through CountLearningRecords and ReadLearningRecords. A second group forks child
 * processes that append at once, or are killed with SIGKILL at random moments while appending or
 * trimming. It checks that every whole record left re-encodes to the record that was written, and
 * that the next trim and append still work. The fixtures come from LearningTempDir, which supplies
 * dir_, path_ and Path().
 */
#include "search/learning/learning_file.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <vector>
#include "platform/platform.h"
#include "search/learning/learning_temp_dir.h"
#include <signal.h>
#include <random>

using LearningFile = LearningTempDir;

// Callback for ReadLearningRecords: copies each decoded record into the std::vector given as the
// context pointer, so the vector keeps file order.
static void Collect(const LearningRecord* record, void* context) {
  static_cast<std::vector<LearningRecord>*>(context)->push_back(*record);
}

// ReadLearningRecords' return value is dropped, so a failed read gives an empty vector, the same
// as a file with no records from index `first` on.
static std::vector<LearningRecord> ReadAll(const char* path, int64_t first = 0) {
  std::vector<LearningRecord> records;
  ReadLearningRecords(path, first, Collect, &records);
  return records;
}

// Writes `count` numbered records quickly in one buffered stream.
static void WriteNumbered(const char* path, uint32_t count) {
  FILE* f = fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  uint8_t bytes[LearningRecordSize];
  for (uint32_t n = 0; n < count; n++) {
    LearningRecord r = NumberedRecord(n);
    // Each record is encoded to exactly LearningRecordSize bytes and written back to back, so
    // record n starts at byte n * LearningRecordSize, which is the index the readers' `first`
    // counts in.
    EncodeLearningRecord(&r, bytes);
    ASSERT_EQ(fwrite(bytes, 1, sizeof bytes, f), sizeof bytes);
  }
  fclose(f);
}

// NumberedRecord(n) has lock n and slotKey ~n, as checked below, so a lost or reordered record
// shows as a mismatch at its index.
TEST_F(LearningFile, AppendedRecordsReadBackInOrder) {
  for (uint32_t n = 0; n < 250; n++) {
    LearningRecord r = NumberedRecord(n);
    ASSERT_EQ(AppendLearningRecord(Path(), &r), 1);
  }
  EXPECT_EQ(CountLearningRecords(Path()), 250);
  std::vector<LearningRecord> records = ReadAll(Path());
  ASSERT_EQ(records.size(), 250u);
  for (uint32_t n = 0; n < 250; n++) {
    EXPECT_EQ(records[n].lock, n);
    EXPECT_EQ(records[n].slotKey, ~n);
  }
  // Starting at index 240 of 250 leaves the last 10 records, the first with lock 240; a start past
  // the end yields no records rather than an error.
  EXPECT_EQ(ReadAll(Path(), 240).size(), 10u);
  EXPECT_EQ(ReadAll(Path(), 240)[0].lock, 240u);
  EXPECT_EQ(ReadAll(Path(), 400).size(), 0u);
}

// A missing file counts as zero records and trims nothing, but ReadLearningRecords itself returns
// -1, which ReadAll hides.
TEST_F(LearningFile, MissingFileHasNoRecordsAndCannotBeRead) {
  EXPECT_EQ(CountLearningRecords(Path()), 0);
  EXPECT_EQ(ReadAll(Path()).size(), 0u);
  // A null context is acceptable here because the callback never runs when the open fails.
  EXPECT_EQ(ReadLearningRecords(Path(), 0, Collect, nullptr), -1);
  EXPECT_EQ(TrimLearningRecords(Path(), 10, 5), 0);
}

// The 7-byte tail makes the file 3 * LearningRecordSize + 7 bytes; counting and reading both round
// down to whole records.
TEST_F(LearningFile, TrailingPartialRecordIsIgnored) {
  WriteNumbered(Path(), 3);
  FILE* f = fopen(Path(), "ab");
  fwrite("partial", 1, 7, f);
  fclose(f);
  EXPECT_EQ(CountLearningRecords(Path()), 3);
  std::vector<LearningRecord> records = ReadAll(Path());
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].lock, 2u);
}

// Append does not create parent directories; it returns 0 and leaves nothing to count.
TEST_F(LearningFile, AppendIntoMissingDirectoryFails) {
  std::string path = dir_ + "/no/such/dir/kestrane.pl2";
  LearningRecord r = NumberedRecord(1);
  EXPECT_EQ(AppendLearningRecord(path.c_str(), &r), 0);
  EXPECT_EQ(CountLearningRecords(path.c_str()), 0);
}

// With a directory at the path, append, read and trim all return without records or success.
TEST_F(LearningFile, PathThatIsADirectoryIsNeitherReadNorWritten) {
  std::string path = dir_ + "/subdir";
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  LearningRecord r = NumberedRecord(1);
  EXPECT_EQ(AppendLearningRecord(path.c_str(), &r), 0);
  EXPECT_EQ(ReadAll(path.c_str()).size(), 0u);
  EXPECT_EQ(TrimLearningRecords(path.c_str(), 0, 0), 0);
}

// 300000 records exceed LearningTrimThreshold, so the trim keeps the last LearningTrimKeep
// records: kept index i holds lock 300000 - LearningTrimKeep + i, the last one 299999. No `.trim`
// copy may remain after a finished trim.
TEST_F(LearningFile, ThreeHundredThousandRecordsTrimToTheLast235929) {
  WriteNumbered(Path(), 300000);
  ASSERT_EQ(TrimLearningRecords(Path(), LearningTrimThreshold, LearningTrimKeep), 1);
  EXPECT_EQ(CountLearningRecords(Path()), LearningTrimKeep);
  std::vector<LearningRecord> records = ReadAll(Path());
  ASSERT_EQ(records.size(), size_t(LearningTrimKeep));
  uint32_t firstKept = 300000 - uint32_t(LearningTrimKeep);
  // Sampling every 9973rd record checks the run without comparing all of them; the check on
  // records.back() pins the end.
  for (size_t i = 0; i < records.size(); i += 9973) EXPECT_EQ(records[i].lock, firstKept + i);
  EXPECT_EQ(records.back().lock, 299999u);
  EXPECT_FALSE(std::filesystem::exists(path_ + ".trim"));
}

// Trimming starts only above the threshold: a file with exactly LearningTrimThreshold records
// returns 0, and its unchanged modification time shows it was not rewritten.
TEST_F(LearningFile, FileAtTheThresholdIsUntouched) {
  WriteNumbered(Path(), uint32_t(LearningTrimThreshold));
  auto before = std::filesystem::last_write_time(path_);
  EXPECT_EQ(TrimLearningRecords(Path(), LearningTrimThreshold, LearningTrimKeep), 0);
  EXPECT_EQ(CountLearningRecords(Path()), LearningTrimThreshold);
  EXPECT_EQ(std::filesystem::last_write_time(path_), before);
  EXPECT_EQ(ReadAll(Path(), 0)[0].lock, 0u);
}

// A stale `.trim` file with 11 bytes of junk sits beside the data; the trim still succeeds, so the
// junk is discarded rather than kept. With 20 records, threshold 10 and keep 5, the survivors are
// locks 15 to 19, and the copy is gone afterwards.
TEST_F(LearningFile, TrimTakesOverACopyLeftByAKilledTrim) {
  WriteNumbered(Path(), 20);
  std::string copy = path_ + ".trim";
  FILE* f = fopen(copy.c_str(), "wb");
  fwrite("half a copy", 1, 11, f);
  fclose(f);
  EXPECT_EQ(TrimLearningRecords(Path(), 10, 5), 1);
  EXPECT_EQ(CountLearningRecords(Path()), 5);
  EXPECT_EQ(ReadAll(Path())[0].lock, 15u);
  EXPECT_FALSE(std::filesystem::exists(copy));
}

// A child takes the lock on the `.trim` copy and reports through the pipe; while it lives, the
// trim returns 0 and leaves all 20 records and the copy. After SIGKILL the lock goes with the
// process, and the next trim succeeds.
TEST_F(LearningFile, TrimBacksOffWhileAnotherProcessHoldsTheCopy) {
  WriteNumbered(Path(), 20);
  std::string copy = path_ + ".trim";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    int fd = open(copy.c_str(), O_RDWR | O_CREAT, 0644);
    char ok = TryLockOpenFile(fd) ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    // pause keeps the child, and so its lock, alive until the parent kills it.
    pause();
    _exit(0);
  }
  char ok = 0;
  // Blocking on the pipe makes the parent's trim run only after the child has tried the lock.
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  EXPECT_EQ(TrimLearningRecords(Path(), 10, 5), 0);
  EXPECT_EQ(CountLearningRecords(Path()), 20);
  EXPECT_TRUE(std::filesystem::exists(copy));
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(TrimLearningRecords(Path(), 10, 5), 1);
  EXPECT_EQ(ReadAll(Path())[0].lock, 15u);
  close(ready[0]);
  close(ready[1]);
}

// An append first cuts the 7 trailing bytes, so the new record starts on a record boundary: the
// file ends at exactly 4 records, with lock 77 last.
TEST_F(LearningFile, AppendCutsOffAPartialRecordFirst) {
  WriteNumbered(Path(), 3);
  FILE* f = fopen(Path(), "ab");
  fwrite("partial", 1, 7, f);
  fclose(f);
  LearningRecord r = NumberedRecord(77);
  ASSERT_EQ(AppendLearningRecord(Path(), &r), 1);
  std::vector<LearningRecord> records = ReadAll(Path());
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[3].lock, 77u);
  EXPECT_EQ(std::filesystem::file_size(path_), 4 * uintmax_t(LearningRecordSize));
}

// With the directory read-only the trim cannot set up its copy, so it returns 0 and the 20 records
// stay; root is skipped because permission bits do not stop it.
TEST_F(LearningFile, TrimInAReadOnlyDirectoryKeepsTheFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  WriteNumbered(Path(), 20);
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  EXPECT_EQ(TrimLearningRecords(Path(), 10, 5), 0);
  // Write access is given back before the remaining checks run.
  chmod(dir_.c_str(), 0755);
  EXPECT_EQ(CountLearningRecords(Path()), 20);
}

// Two processes appending at once never interleave the bytes of their records.
TEST_F(LearningFile, ConcurrentAppendsKeepRecordsWhole) {
  // Each writer puts its index in bits 24 and up of the lock and a sequence number in the low 24
  // bits.
  const uint32_t perWriter = 3000;
  pid_t children[2];
  for (int w = 0; w < 2; w++) {
    children[w] = fork();
    ASSERT_GE(children[w], 0);
    if (children[w] == 0) {
      for (uint32_t n = 0; n < perWriter; n++) {
        // For example writer 1, n 5 gives lock 0x01000005.
        LearningRecord r = NumberedRecord(uint32_t(w) << 24 | n);
        // _exit leaves the forked child without running gtest or atexit handlers; exit code 1
        // tells the parent an append failed.
        if (!AppendLearningRecord(Path(), &r)) _exit(1);
      }
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<LearningRecord> records = ReadAll(Path());
  ASSERT_EQ(records.size(), 2 * perWriter);
  uint32_t next[2] = {0, 0};
  // Every record must re-encode byte for byte to NumberedRecord(lock), so none is torn, and each
  // writer's low 24 bits must run 0, 1, 2 and so on, so each writer's records keep their order
  // even where the two writers alternate.
  for (const LearningRecord& r : records) {
    LearningRecord expected = NumberedRecord(r.lock);
    uint8_t got[LearningRecordSize], want[LearningRecordSize];
    EncodeLearningRecord(&r, got);
    EncodeLearningRecord(&expected, want);
    ASSERT_EQ(0, memcmp(got, want, sizeof got));
    int writer = int(r.lock >> 24);
    ASSERT_LT(writer, 2);
    EXPECT_EQ(r.lock & 0xFFFFFF, next[writer]++);
  }
}

// The learning file after real kills: a child process appending records or trimming the
// file is killed at random moments; every record left must read back whole, and the next
// start must trim and append as usual.
using LearningKill = LearningTempDir;

// Counts, through the int context, records whose encoding differs from NumberedRecord of their own
// lock; a record of mixed or torn bytes gives such a mismatch.
static void CheckRecord(const LearningRecord* record, void* context) {
  auto* bad = static_cast<int*>(context);
  LearningRecord expected = NumberedRecord(record->lock);
  uint8_t got[LearningRecordSize], want[LearningRecordSize];
  EncodeLearningRecord(record, got);
  EncodeLearningRecord(&expected, want);
  if (memcmp(got, want, sizeof got) != 0) ++*bad;
}

// Every whole record of the file is one the writer wrote; returns the record count (0 for
// a file the writer never created).
static int64_t CheckFile(const char* path) {
  int bad = 0;
  int64_t count = ReadLearningRecords(path, 0, CheckRecord, &bad);
  EXPECT_EQ(bad, 0);
  // The -1 of a missing or unreadable file is reported as 0 records.
  return count < 0 ? 0 : count;
}

// Runs `work` in a child process and kills it after a random delay.
template <typename Work>
static void KillDuring(std::mt19937& random, int maxDelayUs, Work work) {
  // The child exits normally if work finishes before the kill; the delay is uniform in [0,
  // maxDelayUs] microseconds from the seeded generator, so each run draws the same sequence of
  // delays.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    work();
    _exit(0);
  }
  usleep(std::uniform_int_distribution<int>(0, maxDelayUs)(random));
  // SIGKILL cannot be caught, so the child stops mid-operation with no cleanup; waitpid reaps it
  // before the file is checked.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
}

// Seed 11 and 25 rounds; the writer loops forever, so only the kill stops it.
TEST_F(LearningKill, AppendingWriterKilledLeavesWholeRecords) {
  std::mt19937 random(11);
  int appended = 0;  // rounds in which the writer got records out before the kill
  for (int round = 0; round < 25; round++) {
    KillDuring(random, 3000, [&] {
      for (uint32_t n = 0;; n++) {
        // round * 1000000 + n keeps locks of different rounds apart as long as a round appends
        // fewer than a million records.
        LearningRecord r = NumberedRecord(round * 1000000u + n);
        AppendLearningRecord(Path(), &r);
      }
    });
    int64_t before = CheckFile(Path());
    appended += before > 0;
    LearningRecord r = NumberedRecord(424242);
    // After a kill, the next append must succeed and add exactly one whole record, which also
    // shows any torn tail was cut first.
    ASSERT_EQ(AppendLearningRecord(Path(), &r), 1);
    ASSERT_EQ(CheckFile(Path()), before + 1);
  }
  EXPECT_GT(appended, 0);
}

// Each round rewrites 40000 records, above the 20000 threshold, and kills a trim within 20 ms. The
// file must hold either all 40000 records or exactly 15000, never a mix. The following trim
// returns 1 only if the first did not finish, and it leaves 15000 records and no `.trim` copy.
TEST_F(LearningKill, TrimKilledLeavesTheOldOrTheNewFileAndTheNextStartTrims) {
  std::mt19937 random(12);
  constexpr int64_t Threshold = 20000, Keep = 15000;
  for (int round = 0; round < 12; round++) {
    {
      FILE* f = fopen(Path(), "wb");
      ASSERT_NE(f, nullptr);
      uint8_t bytes[LearningRecordSize];
      for (uint32_t n = 0; n < 40000; n++) {
        LearningRecord r = NumberedRecord(n);
        EncodeLearningRecord(&r, bytes);
        fwrite(bytes, 1, sizeof bytes, f);
      }
      fclose(f);
    }
    KillDuring(random, 20000, [&] { TrimLearningRecords(Path(), Threshold, Keep); });
    int64_t left = CheckFile(Path());
    EXPECT_TRUE(left == 40000 || left == Keep) << left;
    EXPECT_EQ(TrimLearningRecords(Path(), Threshold, Keep), left == 40000 ? 1 : 0);
    EXPECT_EQ(CheckFile(Path()), Keep);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".trim"));
  }
}
