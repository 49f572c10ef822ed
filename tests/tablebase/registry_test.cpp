// Registration of tablebase directories: list separators, trailing separators, one side
// only, sizes, split tables by part, counted initialisation.
#include <sys/stat.h>

#include "kestrane.h"
#include "tablebase/registry.h"
#include "tablebase/registry_fixture.h"
#include "tablebase/probe.h"

namespace {

// On an unknown name the test fails, but the value is still returned so the caller goes on.
int Record(const char* name) {
  int record = EndgameRecordByName(name);
  EXPECT_GT(record, 0) << name;
  return record;
}

std::vector<uint8_t> Present() {
  // Filled with 7 so any entry TBHasEndgames leaves unwritten cannot pass as a 0 or 1, and the
  // return must equal the count asked for.
  std::vector<uint8_t> present(EndgameRecordCount, 7);
  EXPECT_EQ(TBHasEndgames(present.data(), EndgameRecordCount), EndgameRecordCount);
  return present;
}

class TbRegistry : public TablebaseFixture {};

TEST_F(TbRegistry, ListsOfDirectoriesWithEitherSeparator) {
  TempDirectory other;
  WriteTableFiles(dir.path, Record("krk"));
  WriteTableFiles(other.path, Record("kqkr"));
  // Empty items, a trailing '/' or '\\', and spaces around an item must all be skipped or trimmed.
  const std::string lists[] = {
      dir.path + ";" + other.path,
      dir.path + "," + other.path,
      ";;" + dir.path + "/;, ," + other.path + "\\;",
      " " + dir.path + " ; " + other.path + " ",
  };
  for (const std::string& list : lists) {
    SCOPED_TRACE(list);
    // The return is the most pieces among the registered records: kqkr's four.
    EXPECT_EQ(InitExtern(list), 4);
    std::vector<uint8_t> present = Present();
    for (int record = 0; record < EndgameRecordCount; ++record)
      EXPECT_EQ(present[record], record == Record("krk") || record == Record("kqkr")) << EndgameTable[record].name;
    // Each list is exited inside the loop, and initCalls is lowered to match, so TearDown does not
    // exit it again.
    TBExit();
    --initCalls;
  }
}

TEST_F(TbRegistry, TrailingSeparatorIsNotDoubled) {
  const int krk = Record("krk");
  WriteTableFiles(dir.path, krk);
  const std::string expected = dir.path + "/krk.nbw";
  // The stored path must join directory and name with one '/', even when the directory already
  // ends in '/' or '\\'.
  for (const std::string& directory : {dir.path, dir.path + "/", dir.path + "\\"}) {
    SCOPED_TRACE(directory);
    EXPECT_EQ(InitExtern(directory), 3);
    ASSERT_NE(TbRecords[krk].side[0].paths[0], nullptr);
    EXPECT_EQ(std::string(TbRecords[krk].side[0].paths[0]), expected);
    TBExit();
    --initCalls;
  }
}

TEST_F(TbRegistry, OneSideOnlyAnswersThatSide) {
  const int kqkr = Record("kqkr");
  WriteTableSide(dir.path, kqkr, 0);
  const ProbeArgs whiteToMove = ProbeArgsOfFen("7r/8/8/3k4/8/8/1Q6/K7 w - - 0 1");
  const ProbeArgs blackToMove = ProbeArgsOfFen("7r/8/8/3k4/8/8/1Q6/K7 b - - 0 1");
  WriteResult(dir.path, kqkr, 0, IndexOfPosition(kqkr, whiteToMove), 9);
  EXPECT_EQ(InitExtern(dir.path), 4);
  // Presence needs both sides, so kqkr reports 0 even though its white-to-move file is registered.
  EXPECT_EQ(Present()[kqkr], 0);
  int32_t result = 0;
  EXPECT_EQ(Probe(whiteToMove, &result), 1);
  EXPECT_EQ(result, 9);
  result = 55;
  // The missing side refuses the probe and leaves result as it was.
  EXPECT_EQ(Probe(blackToMove, &result), 0);
  EXPECT_EQ(result, 55);
}

TEST_F(TbRegistry, FilesOfAnyOtherSizeAreNotRegistered) {
  const int krk = Record("krk"), kqkr = Record("kqkr");
  const uint64_t w = TablePartBytes(krk, 0), b = TablePartBytes(krk, 1);
  const uint64_t qw = TablePartBytes(kqkr, 0), qb = TablePartBytes(kqkr, 1);
  // The two sides' sizes must differ, or the swapped-size row would be a right size.
  ASSERT_NE(w, b);
  ASSERT_NE(qw, qb);
  // Sizes of krk.nbw, krk.nbb, kqkr.nbw, kqkr.nbb.
  const uint64_t wrongSizes[][4] = {
      {w - 1, b - 1, qw - 1, qb - 1},
      {w + 1, b + 1, qw + 1, qb + 1},
      {0, 0, 0, 0},
      {b, w, qb, qw},                  // each side's file with the other side's size
      {3 * w, 3 * b, 3 * qw, 3 * qb},  // (twice the size is a file of two-byte entries)
  };
  for (const auto& sizes : wrongSizes) {
    SCOPED_TRACE(sizes[0]);
    // The same four files are overwritten on every row, so no right-sized file from an earlier row
    // remains.
    WriteSparseFile(dir.File("krk.nbw"), sizes[0]);
    WriteSparseFile(dir.File("krk.nbb"), sizes[1]);
    WriteSparseFile(dir.File("kqkr.nbw"), sizes[2]);
    WriteSparseFile(dir.File("kqkr.nbb"), sizes[3]);
    // Not one of the files registers, so the return is 0 and nothing can be probed.
    EXPECT_EQ(InitExtern(dir.path), 0);
    EXPECT_EQ(TBMaxPiece(), 0);
    int32_t result;
    EXPECT_EQ(Probe(ProbeArgsOfFen("8/8/8/3k4/8/8/8/K6R w - - 0 1"), &result), 0);
    TBExit();
    --initCalls;
  }
}

TEST_F(TbRegistry, InitTwiceExitOnceStaysUsable) {
  const int krk = Record("krk");
  WriteTableFiles(dir.path, krk);
  const ProbeArgs position = ProbeArgsOfFen("8/8/8/3k4/8/8/8/K6R w - - 0 1");
  WriteResult(dir.path, krk, 0, IndexOfPosition(krk, position), 14);
  EXPECT_EQ(InitExtern(dir.path), 3);
  TempDirectory empty;
  // While registered, a second start neither adds nor drops files: the empty directory leaves krk
  // and the return stays 3.
  EXPECT_EQ(InitExtern(empty.path), 3);  // a second start only counts
  TBExit();
  --initCalls;
  // One exit of two still leaves the tables in use.
  EXPECT_EQ(TBMaxPiece(), 3);
  int32_t result = 0;
  EXPECT_EQ(Probe(position, &result), 1);
  EXPECT_EQ(result, 14);
  TBExit();
  --initCalls;
  EXPECT_EQ(TBMaxPiece(), 0);
  EXPECT_EQ(Probe(position, &result), 0);
  TBExit();  // one exit too many changes nothing
  // After the extra exit a new start registers again; initCalls is 1 here, so TearDown exits it
  // once.
  EXPECT_EQ(InitExtern(dir.path), 3);
}

TEST_F(TbRegistry, NoFilesNoPieces) {
  EXPECT_EQ(InitExtern(dir.path), 0);
  EXPECT_EQ(TBMaxPiece(), 0);
  // With nothing registered, the decompression table size is 0 as well.
  EXPECT_EQ(TBGetDecompressTableSize(), 0);
  std::vector<uint8_t> present = Present();
  for (uint8_t p : present) EXPECT_EQ(p, 0);
}

// The split record with the most parts, for the part tests.
int MostSplitRecord() {
  int best = 0;
  // The first split record found is replaced only by one with strictly more side-0 parts; 0 means
  // no record is split.
  for (int record = 1; record < EndgameRecordCount; ++record)
    if ((EndgameTable[record].flags & EndgameSplit) && (best == 0 || PartCountOf(record, 0) > PartCountOf(best, 0)))
      best = record;
  return best;
}

TEST_F(TbRegistry, SplitTablesAreRegisteredAndReadByPart) {
  const int record = MostSplitRecord();
  ASSERT_GT(record, 0);
  const int parts = PartCountOf(record, 0);
  ASSERT_GE(parts, 2) << EndgameTable[record].name;
  WriteTableFiles(dir.path, record);
  // Every part but the last holds the same number of entries, so perPart + 3 is entry 3 of part 1.
  const uint64_t perPart = PartEntriesOf(record, 0, 0);
  const uint64_t lastIndex = IndexCountOf(record, 0) - 1;
  // The three results sit in part 0, in part 1 and at the end of the last part.
  WriteResult(dir.path, record, 0, 3, 5);
  WriteResult(dir.path, record, 0, perPart + 3, -6);
  WriteResult(dir.path, record, 0, lastIndex, 7);
  EXPECT_EQ(InitExtern(dir.path), 6);
  for (int part = 0; part < parts; ++part) {
    ASSERT_NE(TbRecords[record].side[0].paths[part], nullptr) << part;
    EXPECT_EQ(std::string(TbRecords[record].side[0].paths[part]), dir.File(TableFileName(record, 0, part)));
  }
  // The path list ends with a null right after the last part.
  EXPECT_EQ(TbRecords[record].side[0].paths[parts], nullptr);
  int32_t raw = 0;
  ASSERT_EQ(ReadTableValue(record, 0, 3, &raw), 1);
  // ReadTableValue gives the two-byte code whatever the entry size: mate in 5 reads as 32762 and
  // mated in 6 as -32761.
  EXPECT_EQ(raw, 32767 - 5);
  ASSERT_EQ(ReadTableValue(record, 0, perPart + 3, &raw), 1);
  EXPECT_EQ(raw, 6 - 32767);
  ASSERT_EQ(ReadTableValue(record, 0, lastIndex, &raw), 1);
  EXPECT_EQ(raw, 32767 - 7);
  // One past the last index is refused.
  EXPECT_EQ(ReadTableValue(record, 0, lastIndex + 1, &raw), 0);
  TBExit();
  --initCalls;

  // A missing or wrongly sized later part ends the side's parts there.
  WriteSparseFile(dir.File(TableFileName(record, 0, 1)), TablePartBytes(record, 0, 1) - 1);
  // Part 0 still registers; part 1 is one byte short, so it and every part after it are dropped.
  EXPECT_EQ(InitExtern(dir.path), 6);
  EXPECT_NE(TbRecords[record].side[0].paths[0], nullptr);
  EXPECT_EQ(TbRecords[record].side[0].paths[1], nullptr);
  EXPECT_EQ(ReadTableValue(record, 0, perPart + 3, &raw), 0);
  ASSERT_EQ(ReadTableValue(record, 0, 3, &raw), 1);
  TBExit();
  --initCalls;

  // Without part 0 the side is not registered at all.
  ASSERT_EQ(remove(dir.File(TableFileName(record, 0, 0)).c_str()), 0);
  WriteSparseFile(dir.File(TableFileName(record, 0, 1)), TablePartBytes(record, 0, 1));
  // The return is not checked here; the call is still counted, so TearDown exits it.
  InitExtern(dir.path);
  EXPECT_FALSE(FileSideIsRegistered(record, 0));
}

TEST_F(TbRegistry, CompressedNamesAreNotRegisteredWithoutTheDecoder) {
  const int kqkr = Record("kqkr");
  // None of these names ends in ".nbw" or ".nbb", so none registers and the return is 0.
  for (const char* name : {"kqkr.nbw.emd", "kqkr_nbw.emd", "kqkr_nbw_emd", "kqkrnbw.emd"})
    WriteSparseFile(dir.File(name), 4096);
  EXPECT_EQ(InitExtern(dir.path), 0);
  EXPECT_FALSE(FileSideIsRegistered(kqkr, 0));
}

}  // namespace

namespace {

TEST_F(TbRegistry, SymmetricRecordsUseOneFileForBothSides) {
  const int krkr = Record("krkr");
  ASSERT_TRUE(EndgameTable[krkr].flags & EndgameSymmetric);
  WriteTableFiles(dir.path, krkr);
  const ProbeArgs whiteToMove = ProbeArgsOfFen("8/8/3k4/8/r7/8/5R2/K7 w - - 0 1");
  const ProbeArgs blackToMove = ProbeArgsOfFen("8/8/3k4/8/r7/8/5R2/K7 b - - 0 1");
  WriteResult(dir.path, krkr, 0, IndexOfPosition(krkr, whiteToMove), 4);
  // WriteResult maps side 1 to side 0 for a symmetric record, so both results go into the one
  // ".nbw" file.
  WriteResult(dir.path, krkr, 1, IndexOfPosition(krkr, blackToMove), -6);
  EXPECT_EQ(InitExtern(dir.path), 4);
  EXPECT_EQ(Present()[krkr], 1);
  // The second side keeps no path of its own, yet presence reports 1.
  EXPECT_EQ(TbRecords[krkr].side[1].paths[0], nullptr);
  int32_t result = 0;
  ASSERT_EQ(Probe(whiteToMove, &result), 1);
  EXPECT_EQ(result, 4);
  ASSERT_EQ(Probe(blackToMove, &result), 1);
  EXPECT_EQ(result, -6);
}

}  // namespace

namespace {

// Files of other generators may hold the other entry size or use the other naming than the
// record's flags give; registration finds either and reads by what it found.
TEST_F(TbRegistry, EitherEntrySizeFromTheFileSize) {
  const int krk = Record("krk");
  ASSERT_EQ(EntrySizeOf(krk), 1);
  const ProbeArgs position = ProbeArgsOfFen("8/8/8/3k4/8/8/8/K6R w - - 0 1");
  const uint64_t index = IndexOfPosition(krk, position);
  // Twice the one-byte size: this side registers with two-byte entries while krk.nbb, at the
  // one-byte size, keeps one-byte entries.
  WriteSparseFile(dir.File("krk.nbw"), IndexCountOf(krk, 0) * 2);
  const int16_t code = 32767 - 15;  // mate in 15
  FILE* file = fopen(dir.File("krk.nbw").c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  // Two-byte entries sit at byte index * 2, low byte first.
  ASSERT_EQ(fseek(file, long(index * 2), SEEK_SET), 0);
  const uint8_t bytes[2] = {uint8_t(code & 0xFF), uint8_t(code >> 8)};
  ASSERT_EQ(fwrite(bytes, 1, 2, file), 2u);
  fclose(file);
  WriteSparseFile(dir.File("krk.nbb"), IndexCountOf(krk, 1));
  EXPECT_EQ(InitExtern(dir.path), 3);
  EXPECT_EQ(RegisteredEntrySize(krk, 0), 2);
  EXPECT_EQ(RegisteredEntrySize(krk, 1), 1);
  int32_t result = 0;
  ASSERT_EQ(Probe(position, &result), 1);
  EXPECT_EQ(result, 15);
  // A file of neither size is not registered.
  TBExit();
  --initCalls;
  // One byte more than the two-byte size fits neither size, so side 0 drops out while side 1 stays
  // and the return is still 3.
  WriteSparseFile(dir.File("krk.nbw"), IndexCountOf(krk, 0) * 2 + 1);
  EXPECT_EQ(InitExtern(dir.path), 3);
  EXPECT_EQ(RegisteredEntrySize(krk, 0), 0);
  EXPECT_FALSE(FileSideIsRegistered(krk, 0));
}

TEST_F(TbRegistry, EitherNamingOfTheParts) {
  // An unsplit record given as parts.
  const int kqkr = Record("kqkr");
  ASSERT_FALSE(EndgameTable[kqkr].flags & EndgameSplit);
  // A part name on an unsplit record is taken as a split side of one part, with that path.
  WriteSparseFile(dir.File("kqkr.0.nbw"), IndexCountOf(kqkr, 0));
  // A split record given as one file of each side.
  int split = 0;
  for (int record = 1; record < EndgameRecordCount; ++record)
    if ((EndgameTable[record].flags & (EndgameSplit | EndgameTwoByte | EndgameSymmetric)) == EndgameSplit &&
        (split == 0 || IndexCountOf(record, 0) < IndexCountOf(split, 0)))
      split = record;
  ASSERT_GT(split, 0);
  const std::string name = EndgameTable[split].name;
  // Files at the full side size under the unsplit name register as one file each, with split 0 and
  // no second part.
  WriteSparseFile(dir.File(name + ".nbw"), IndexCountOf(split, 0));
  WriteSparseFile(dir.File(name + ".nbb"), IndexCountOf(split, 1));
  EXPECT_EQ(InitExtern(dir.path), 6);
  EXPECT_EQ(TbRecords[kqkr].side[0].split, 1);
  EXPECT_EQ(std::string(TbRecords[kqkr].side[0].paths[0]), dir.File("kqkr.0.nbw"));
  EXPECT_EQ(TbRecords[split].side[0].split, 0);
  EXPECT_EQ(TbRecords[split].side[0].paths[1], nullptr);
  EXPECT_EQ(Present()[split], 1);
  // Values past 2 GB come from the one file.
  const uint64_t far = (uint64_t(1) << 31) + 5;
  ASSERT_LT(far, IndexCountOf(split, 0));
  // The file is patched while nothing is registered and then registered again.
  TBExit();
  --initCalls;
  FILE* file = fopen(dir.File(name + ".nbw").c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(fseeko(file, off_t(far), SEEK_SET), 0);
  const uint8_t mateIn3 = 127 - 3;
  ASSERT_EQ(fwrite(&mateIn3, 1, 1, file), 1u);
  fclose(file);
  EXPECT_EQ(InitExtern(dir.path), 6);
  int32_t raw = 0;
  ASSERT_EQ(ReadTableValue(split, 0, far, &raw), 1);
  // The byte 124 (mate in 3) widens to the two-byte code 32764.
  EXPECT_EQ(raw, 32767 - 3);
}

}  // namespace
