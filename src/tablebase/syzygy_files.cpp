/*
 * Checks Syzygy table files by name, size and header, and links the sound ones from a list of
 * directories into one fresh private directory of symbolic links. LinkSyzygyFiles makes that
 * directory and splits the list on PathListSeparator. It hands each directory to LinkDirectory,
 * which tests every table candidate with SyzygyFileIsSound before linking it by absolute path.
 * When a name appears in more than one directory, the first directory's file wins. Every rejection
 * is counted in the report, but only the first message is kept. RemoveSyzygyLinks undoes the work,
 * deleting the links and then the directory.
 */
#include "tablebase/syzygy_files.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/platform.h"
#include "tablebase/syzygy_sizes.h"

namespace fs = std::filesystem;

// The first bytes of every table file of each kind.
static const uint8_t WdlMark[4] = {0x71, 0xE8, 0x23, 0x5D};
static const uint8_t DtzMark[4] = {0xD7, 0x66, 0x0C, 0xA5};
// Table files are padded so that their size is 16 more than a multiple of 64.
constexpr int64_t SizeModulus = 64, SizeRemainder = 16;
constexpr int HeaderBytes = 16;
// Piece codes of the header's piece list: pawn 1 to king 6, the second side's plus 8.
constexpr int HeaderBlackBit = 8;
// Header byte 4: the number of men in its high nibble, bit 1 set for tables with pawns.
constexpr int HeaderPawnBit = 2;

// Only upper-case letters count; any other character gives 0, which makes NameCounts reject the
// name.
static int PieceLetterCode(char c) {
  switch (c) {
    case 'P': return 1;
    case 'N': return 2;
    case 'B': return 3;
    case 'R': return 4;
    case 'Q': return 5;
    case 'K': return 6;
    default: return 0;
  }
}

// Counts of header piece codes (0..15) the name asks for; the number of men, 0 when the name
// is not a table name.
static int NameCounts(const char* stem, int counts[16]) {
  memset(counts, 0, 16 * sizeof counts[0]);
  // side is 0 before the 'v' and 1 after it; sideStart stays true until a side's first letter,
  // which must be its king.
  int side = 0, men = 0, kings[2] = {0, 0};
  bool sideStart = true;
  for (const char* c = stem; *c; ++c) {
    if (*c == 'v') {
      // A second 'v', or a 'v' before any piece, fails the name.
      if (side == 1 || sideStart) return 0;
      side = 1;
      sideStart = true;
      continue;
    }
    const int code = PieceLetterCode(*c);
    // Each side opens with its one king and holds no other: "KQvK" passes, while "QKvK" and "KKvK"
    // fail.
    if (code == 0 || (sideStart && code != 6) || (!sideStart && code == 6)) return 0;
    sideStart = false;
    kings[side] += code == 6;
    // The second side's codes are offset by 8, so "KRvK" sets counts[6], counts[4] and counts[14]
    // to 1, the same codes the header uses.
    counts[code + side * HeaderBlackBit]++;
    men++;
  }
  if (side != 1 || sideStart || kings[0] != 1 || kings[1] != 1 || men < 3 || men > 7) return 0;
  return men;
}

int SyzygyNameMen(const char* stem) {
  int counts[16];
  return NameCounts(stem, counts);
}

static int Fail(char* problem, int size, const char* fileName, const char* why) {
  snprintf(problem, size_t(size), "%.100s: %s", fileName, why);
  return 0;
}

int SyzygyFileIsSound(const char* path, const char* fileName, char* problem, int size) {
  const size_t length = strlen(fileName);
  // The upper bound keeps the stem at 15 characters or fewer, so it fits in stem[24].
  if (length < 6 || length > 20) return Fail(problem, size, fileName, "not a table name");
  const bool wdl = strcmp(fileName + length - 5, ".rtbw") == 0;
  if (!wdl && strcmp(fileName + length - 5, ".rtbz") != 0) return Fail(problem, size, fileName, "not a table name");
  char stem[24];
  memcpy(stem, fileName, length - 5);
  stem[length - 5] = 0;
  int counts[16];
  const int men = NameCounts(stem, counts);
  if (men == 0) return Fail(problem, size, fileName, "not a table name");

  const int64_t file = OpenReadOnlyFile(path);
  if (file == NoFileHandle) return Fail(problem, size, fileName, "cannot be read");
  const int64_t bytes = ReadOnlyFileSize(file);
  uint8_t header[HeaderBytes];
  // The header is read only from a file of at least 16 bytes; otherwise got stays 0 and the check
  // below fails.
  const int got = bytes >= HeaderBytes ? ReadFileAt(file, 0, header, HeaderBytes) : 0;
  CloseReadOnlyFile(file);
  // A size of 80 (64 + 16) passes, while 64 or 81 fails.
  if (bytes < HeaderBytes || bytes % SizeModulus != SizeRemainder || got != HeaderBytes)
    return Fail(problem, size, fileName, "cut short or padded wrongly");
  if (memcmp(header, wdl ? WdlMark : DtzMark, 4) != 0)
    return Fail(problem, size, fileName, "no table mark at its start (overwritten or not a table)");
  // The name decides whether pawns are expected: codes 1 and 9 are the two sides' pawns.
  const bool pawns = counts[1] + counts[1 + HeaderBlackBit] > 0;
  if ((header[4] >> 4) != men || ((header[4] & HeaderPawnBit) != 0) != pawns)
    return Fail(problem, size, fileName, "its header is for another number of men");
  // The piece list follows one order byte, two when both sides have pawns.
  const int start = 6 + (pawns && counts[1] > 0 && counts[1 + HeaderBlackBit] > 0 ? 1 : 0);
  // Seven men with two order bytes end the list at byte 14, inside the 16 bytes read.
  if (start + men > HeaderBytes) return Fail(problem, size, fileName, "its header is for another endgame");
  int found[16] = {};
  // Only the low four bits of each piece byte are counted, so the header must hold the name's
  // pieces in any order.
  for (int i = 0; i < men; ++i) found[header[start + i] & 15]++;
  if (memcmp(found, counts, sizeof found) != 0)
    return Fail(problem, size, fileName, "its header is for another endgame (a renamed file)");
  // A negative size means none is known, and then any size that passed the padding test is
  // accepted.
  const int64_t known = SyzygyKnownSize(fileName);
  if (known >= 0 && bytes != known)
    return Fail(problem, size, fileName, "cut short or padded (not the published size)");
  return 1;
}

static void Note(SyzygyFileReport* report, const char* text) {
  // Only the first problem is kept; later ones are counted by the callers but not described.
  if (!report->problem[0]) snprintf(report->problem, sizeof report->problem, "%s", text);
}

// Links the sound table files of one directory; a name already linked stays as it is.
static void LinkDirectory(const std::string& directory, const fs::path& linkDir, SyzygyFileReport* report) {
  std::error_code ec;
  fs::directory_iterator it(directory, ec), end;
  // A read error ends the scan of this directory without a note.
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() < 6 ||
        (name.compare(name.size() - 5, 5, ".rtbw") != 0 && name.compare(name.size() - 5, 5, ".rtbz") != 0))
      continue;
    const fs::path link = linkDir / name;
    std::error_code exists;
    if (fs::is_symlink(link, exists)) continue;  // an earlier directory has it
    char problem[SyzygyProblemSize];
    std::error_code kind;
    const bool regular = fs::is_regular_file(it->path(), kind);
    if (!regular) snprintf(problem, sizeof problem, "%.100s: not a file", name.c_str());
    // When the file is unsound, SyzygyFileIsSound has already written its reason into problem.
    if (!regular || !SyzygyFileIsSound(it->path().string().c_str(), name.c_str(), problem, sizeof problem)) {
      report->rejected++;
      Note(report, problem);
      continue;
    }
    std::error_code made;
    fs::create_symlink(fs::absolute(it->path(), made), link, made);
    if (made) {
      report->rejected++;
      snprintf(problem, sizeof problem, "%.100s: cannot be linked", name.c_str());
      Note(report, problem);
      continue;
    }
    report->tables++;
    // The largest men count comes from .rtbw names only; a lone .rtbz file does not raise it.
    if (name.compare(name.size() - 5, 5, ".rtbw") == 0) {
      const int men = SyzygyNameMen(name.substr(0, name.size() - 5).c_str());
      if (men > report->largest) report->largest = men;
    }
  }
}

int LinkSyzygyFiles(const char* paths, char* linkDir, int size, SyzygyFileReport* report) {
  *report = SyzygyFileReport{};
  // On failure linkDir is left empty, so a later RemoveSyzygyLinks on it does nothing.
  if (!MakePrivateDirectory("kestrane-syzygy-", linkDir, size)) {
    if (size > 0) linkDir[0] = 0;
    Note(report, "no private directory for the table links could be made");
    return 0;
  }
  const char* entry = paths;
  int entries = 0;
  for (;;) {
    const char* stop = strchr(entry, PathListSeparator);
    const size_t length = stop ? size_t(stop - entry) : strlen(entry);
    // Empty entries, as in "a;;b" or a trailing separator, are passed over without a note.
    if (length > 0) {
      const std::string directory(entry, length);
      std::error_code ec;
      // The length test comes first, so a name that is too long is skipped without using up one of
      // the counted directories.
      if (length > size_t(SyzygyMaxDirectoryLength) || ++entries > SyzygyMaxDirectories) {
        report->skippedEntries++;
        Note(report, "a directory name that is too long, or more directories than are searched");
      } else if (!fs::is_directory(directory, ec)) {
        report->skippedEntries++;
        char problem[SyzygyProblemSize];
        snprintf(problem, sizeof problem, "'%.100s' is not a directory", directory.c_str());
        Note(report, problem);
      } else {
        report->directories++;
        LinkDirectory(directory, linkDir, report);
      }
    }
    if (!stop) break;
    entry = stop + 1;
  }
  // The result is 1 even when nothing was linked; report->tables tells whether any table was
  // found.
  return 1;
}

void RemoveSyzygyLinks(const char* linkDir) {
  if (!linkDir || !linkDir[0]) return;
  std::error_code ec;
  // Only the links are removed, never what they point to.
  fs::directory_iterator it(linkDir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code gone;
    // symlink_status does not follow the link, so only the link itself is tested and removed.
    if (fs::is_symlink(it->symlink_status(gone))) fs::remove(it->path(), gone);
  }
  // Removing the directory fails while anything other than links is left in it.
  fs::remove(linkDir, ec);
}
