/*
 * Builds test inputs for the Syzygy tests: it finds the table directory and lists its endgames,
 * generates random legal FENs for an endgame (some with an en-passant capture), locates the fathom
 * program and copies tables into scratch directories. RandomSyzygyFens places the men on a
 * 64-square array, turns it into FEN text with FenPlacement and keeps only the positions Playable
 * accepts.
 */
#include "tablebase/syzygy_positions.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>
#include <unistd.h>

#include "board/notation.h"
#include "board/legality.h"

namespace fs = std::filesystem;

// An unset or empty variable falls back to the fixed directory.
const char* SyzygyTestDir() {
  const char* dir = getenv("KESTRANE_SYZYGY_DIR");
  return dir && *dir ? dir : "/work/shared/syzygy";
}

// An error reading the directory ends the loop with the names found so far and throws no
// exception. The size test skips a file named just ".rtbw".
std::vector<std::string> SyzygyEndgames(const char* dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".rtbw") == 0)
      names.push_back(name.substr(0, name.size() - 5));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Shifting an upper-case letter by 'a' - 'A' gives the black letter.
static char FenLetter(char piece, bool white) { return white ? piece : char(piece - 'A' + 'a'); }

// Index rank*8+file (a1 = 0) is written from rank 8 down, with each run of empty squares written
// as a digit; a rank with only a king on d gives "3k4".
std::string FenPlacement(const char board[64]) {
  std::string text;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const char c = board[rank * 8 + file];
      if (!c) {
        ++empty;
        continue;
      }
      if (empty) text += char('0' + empty);
      empty = 0;
      text += c;
    }
    if (empty) text += char('0' + empty);
    if (rank) text += '/';
  }
  return text;
}

static bool Playable(const std::string& fen) {
  int8_t board[65];
  RootState state;
  return ParseFen(fen.c_str(), board, &state) && IsPlayablePosition(board, &state);
}

// The tries are capped at 1000 per position wanted, so an endgame that rarely yields legal
// positions returns fewer than count.
std::vector<std::string> RandomSyzygyFens(const std::string& endgame, int count, unsigned seed) {
  std::mt19937 random(seed);
  const size_t v = endgame.find('v');
  // find('P') returns npos (greater than v) when there is no pawn, so this needs a white pawn
  // before the v and a black one after it.
  const bool bothPawns = endgame.find('P') < v && endgame.find('P', v) != std::string::npos;
  std::vector<std::string> fens;
  for (int tries = 0; int(fens.size()) < count && tries < count * 1000; ++tries) {
    char board[64] = {};
    const bool whiteToMove = random() % 2 == 0;
    std::string ep = "-";
    // An en-passant position: the side to move's pawn beside an enemy pawn that has just
    // gone two squares forward.
    bool epPlaced = false;
    // The en-passant setup is tried only when the number of positions kept so far is even.
    if (bothPawns && fens.size() % 2 == 0) {
      // When the neighbouring file falls off the board, this try has no en-passant setup.
      const int file = int(random() % 8), side = random() % 2 ? -1 : 1, by = file + side;
      if (by >= 0 && by < 8) {
        // With white to move, file 3 and side 1, a black pawn goes on d5 and a white pawn on e5,
        // giving en passant on d6.
        const int pawnRank = whiteToMove ? 4 : 3, passedRank = whiteToMove ? 5 : 2;
        board[pawnRank * 8 + file] = whiteToMove ? 'p' : 'P';
        board[pawnRank * 8 + by] = whiteToMove ? 'P' : 'p';
        ep = std::string(1, char('a' + file)) + char('1' + passedRank);
        epPlaced = true;
      }
    }
    // A false flag means that side's first P in the name is already on the board.
    bool usedEpPawns[2] = {!epPlaced, !epPlaced};  // the two pawns placed count as one of each side's
    bool ok = true;
    for (size_t i = 0; i < endgame.size() && ok; ++i) {
      if (endgame[i] == 'v') continue;
      const bool white = i < v;
      const char letter = FenLetter(endgame[i], white);
      if (endgame[i] == 'P' && !usedEpPawns[white ? 0 : 1]) {
        usedEpPawns[white ? 0 : 1] = true;
        continue;
      }
      int square;
      int guard = 0;
      // The square is drawn again while it is taken, is a pawn's first or last rank, or is the
      // passed square or the pawn's starting square (both must be empty), for at most 200 tries.
      do {
        square = int(random() % 64);
      } while ((board[square] || (endgame[i] == 'P' && (square < 8 || square >= 56)) ||
                (epPlaced && (square == (whiteToMove ? 5 : 2) * 8 + (ep[0] - 'a') ||
                              square == (whiteToMove ? 6 : 1) * 8 + (ep[0] - 'a')))) &&
               ++guard < 200);
      // After 200 failed draws the piece is still written, but ok ends the loop and this try is
      // dropped.
      if (guard >= 200) ok = false;
      board[square] = letter;
    }
    if (!ok) continue;
    const std::string fen = FenPlacement(board) + (whiteToMove ? " w" : " b") + " - " + ep + " 0 1";
    // Playable rejects placements the random draw makes illegal.
    if (Playable(fen)) fens.push_back(fen);
  }
  return fens;
}

// Returns the first executable of two fixed paths.
std::string FathomProgram() {
  for (const char* path : {"/usr/games/fathom", "/usr/bin/fathom"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

// Each file copy ignores its own error. The copies are made owner-writable so tests can cut, zero
// or replace them.
std::string CopyTables(const char* from, const std::vector<std::string>& names) {
  const std::string pattern = MakeTempDirectory("kestrane-syzygy-test");
  if (pattern.empty()) return "";
  std::error_code ec;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!names.empty() && std::find(names.begin(), names.end(), name) == names.end()) continue;
    std::error_code copied;
    fs::copy_file(it->path(), fs::path(pattern) / name, copied);
    fs::permissions(fs::path(pattern) / name, fs::perms::owner_read | fs::perms::owner_write, copied);
  }
  return pattern;
}
