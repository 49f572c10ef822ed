/*
 * Builds the tablebase files and probe inputs the tests use: file names and exact sizes come from
 * EndgameTable and the part helpers, the files are created sparse at that size, and chosen entries
 * are then patched in place by turning an index into a part and an offset. WriteResult turns a
 * result into its entry code before writing, and ProbeArgsOfFen turns a FEN into the counts and
 * square lists TBProbeList takes. The fixture counts its InitExtern calls so TearDown can balance
 * each with a TBExit, and ReadWhileFilesClose runs reader threads against one that keeps calling
 * TBNewGame until every reader is done.
 */
#include "tablebase/registry_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <thread>

#include "api/startup.h"
#include "board/notation.h"
#include "kestrane.h"
#include "tablebase/registry.h"

// Only split records get a part suffix: parts 0 to 9 a digit, part 10 and up a lowercase letter,
// so part 10 gives ".a".
std::string TableFileName(int record, int side, int part) {
  std::string name = EndgameTable[record].name;
  if (EndgameTable[record].flags & EndgameSplit)
    name += std::string(".") + char(part < 10 ? '0' + part : 'a' + part - 10);
  return name + (side == 0 ? ".nbw" : ".nbb");
}

// The side is mapped through TableSideOf first, so a symmetric record's side 1 takes side 0's
// size; the result is entries times the entry size of 1 or 2.
uint64_t TablePartBytes(int record, int side, int part) {
  return PartEntriesOf(record, TableSideOf(record, side), part) * uint64_t(EntrySizeOf(record));
}

// ftruncate extends the file without writing, so every entry reads as zero, the draw code.
void WriteSparseFile(const std::string& path, uint64_t bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(ftruncate(fd, off_t(bytes)), 0);
  close(fd);
}

// The part count comes from the side as TableSideOf maps it, so every part file gets its own exact
// size.
void WriteTableSide(const std::string& directory, int record, int side) {
  for (int part = 0; part < PartCountOf(record, TableSideOf(record, side)); ++part)
    WriteSparseFile(directory + "/" + TableFileName(record, side, part), TablePartBytes(record, side, part));
}

void WriteTableFiles(const std::string& directory, int record) {
  WriteTableSide(directory, record, 0);
  // A symmetric record has only the side 0 file, which serves both sides.
  if (!(EndgameTable[record].flags & EndgameSymmetric)) WriteTableSide(directory, record, 1);
}

void WriteEntryBytes(const std::string& directory, int record, int side, uint64_t index, const uint8_t* bytes) {
  // Split tables hold 2^31 bytes in every part but the last.
  const uint64_t perPart = (EndgameTable[record].flags & EndgameSplit)
                               ? (uint64_t(1) << 31) / uint64_t(EntrySizeOf(record))
                               : IndexCountOf(record, TableSideOf(record, side));
  // With two-byte split entries a part holds 2^30 entries, so index 2^30 + 3 lands in part 1 at
  // entry 3; an unsplit side always gives part 0.
  const int part = int(index / perPart);
  const uint64_t entry = index % perPart;
  std::string path = directory + "/" + TableFileName(record, TableSideOf(record, side), part);
  // No O_CREAT: the part file must already exist, from WriteTableFiles or WriteSparseFile.
  int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0) << path;
  int size = EntrySizeOf(record);
  ASSERT_EQ(pwrite(fd, bytes, size_t(size), off_t(entry * uint64_t(size))), ssize_t(size));
  close(fd);
}

void WriteResult(const std::string& directory, int record, int side, uint64_t index, int32_t result) {
  uint8_t bytes[2];
  if (EntrySizeOf(record) == 2) {
    // Codes count down from the top: mate in 5 is 32767 - 5 = 32762, mated in 6 is -32767 + 6 =
    // -32761, and checkmated keeps -32767.
    int32_t code = result == -32767 ? -32767 : result > 0 ? 32767 - result : result < 0 ? -32767 - result : 0;
    bytes[0] = uint8_t(code & 0xFF);
    bytes[1] = uint8_t((code >> 8) & 0xFF);
  } else {
    // The same rule at one byte: mate in 15 is 112, mated in 15 is -112, and checkmated becomes
    // -127.
    int32_t code = result == -32767 ? -127 : result > 0 ? 127 - result : result < 0 ? -127 - result : 0;
    bytes[0] = uint8_t(int8_t(code));
  }
  WriteEntryBytes(directory, record, side, index, bytes);
}

ProbeArgs ProbeArgsOfFen(const char* fen) {
  ProbeArgs args;
  int8_t board[65];
  RootState state;
  EXPECT_EQ(ParseFen(fen, board, &state), 1) << fen;
  // Bit 8 of a board code marks Black and the low three bits give the kind, with 1 a king; kings
  // go to slot 0 and each other kind fills slots from 4 * kind on, counted in counts[kind - 1] for
  // White and counts[kind + 4] for Black.
  static const int KindOfCode[8] = {0, 0, TbPawn, TbKnight, 0, TbBishop, TbRook, TbQueen};
  for (int sq = 1; sq <= 64; ++sq) {
    int code = board[sq];
    if (!code) continue;
    int32_t* list = (code & 8) ? args.black : args.white;
    if ((code & 7) == 1) {
      // Board squares run 1 to 64; the probe lists take 0 to 63.
      list[0] = sq - 1;
      continue;
    }
    int kind = KindOfCode[code & 7];
    int32_t& count = args.counts[((code & 8) ? 5 : 0) + kind - 1];
    list[4 * kind + count++] = sq - 1;
  }
  args.side = state.side;
  // The low six flag bits hold the en-passant square one-based with 0 for none; it is kept
  // zero-based and stays 0 when there is none, which works because square 0 can never be an
  // en-passant square.
  int ep = int(state.flags & 0x3F);
  args.ep = ep ? ep - 1 : 0;
  return args;
}

uint64_t IndexOfPosition(int record, const ProbeArgs& args) {
  TbIndexRoutine routine = args.side == 0 ? EndgameTable[record].indexWhite : EndgameTable[record].indexBlack;
  // A zero ep is passed to the index routine as TbNoEnPassant.
  return routine(args.white, args.black, args.ep ? args.ep : TbNoEnPassant, 0);
}

int32_t Probe(const ProbeArgs& args, int32_t* result) {
  return TBProbeList(args.counts, args.white, args.black, args.side, args.ep, result);
}

int OpenFileCount() {
  int count = 0;
  // The entries counted include "." and ".." and the descriptor opendir holds itself, so only
  // differences between two counts mean anything; without /proc the count is 0.
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (readdir(fds)) ++count;
    closedir(fds);
  }
  return count;
}

void TablebaseFixture::SetUp() {
  // Drops the reference taken at engine start-up, so each test begins with nothing registered.
  StopTablebases();
  ASSERT_EQ(TBMaxPiece(), 0);
}

void TablebaseFixture::TearDown() {
  // Tests that call TBExit themselves decrement initCalls, so nothing is exited twice here.
  for (; initCalls > 0; --initCalls) TBExit();
  EXPECT_EQ(TBMaxPiece(), 0);
}

int TablebaseFixture::InitExtern(const std::string& paths, int32_t cacheKb) {
  // Counted before the call, so a registration that finds nothing and returns 0 still gets its
  // TBExit.
  ++initCalls;
  return TBInitExtern(paths.c_str(), cacheKb);
}

ProbeArgs ColourSwapped(const ProbeArgs& args) {
  ProbeArgs swapped;
  for (int i = 0; i < 5; ++i) {
    swapped.counts[i] = args.counts[i + 5];
    swapped.counts[i + 5] = args.counts[i];
  }
  for (int i = 0; i < 24; ++i) {
    // XOR with 56 mirrors the rank and keeps the file: e2 (12) becomes e7 (52).
    swapped.white[i] = args.black[i] ^ 56;
    swapped.black[i] = args.white[i] ^ 56;
  }
  swapped.side = args.side ^ 1;
  // So d6 (43) becomes d3 (19); no en passant stays 0 and is not turned into 56.
  swapped.ep = args.ep ? args.ep ^ 56 : 0;
  return swapped;
}

int ReadWhileFilesClose(int readers, const std::function<int(int thread)>& read) {
  // Both counters are shared by reference; running falls as each reader returns.
  std::atomic<int> wrong{0}, running{readers};
  std::vector<std::thread> threads;
  for (int t = 0; t < readers; ++t)
    threads.emplace_back([&, t] {
      wrong += read(t);
      running--;
    });
  threads.emplace_back([&] {
    // Keeps closing files for the whole time any reader still runs, never after the last one.
    while (running.load() > 0) {
      TBNewGame();
      std::this_thread::yield();
    }
  });
  for (std::thread& thread : threads) thread.join();
  return wrong.load();
}
