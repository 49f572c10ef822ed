/*
 * Answers Syzygy probes, either for one FEN or for each FEN line of standard input. Probe parses
 * the FEN, clears its castling rights, builds the shared ProbePosition and fills the shared Result
 * through SyzygyProbeRoot, passing along the FEN's fifty-move counter. ProbeOne and AnswerLine
 * then sort Result.moves and print them. AnswerFenLines is the line loop that the own-table probe
 * also uses, with its own setup and answer functions. TbSyzygyProbe registers the tables before
 * any probe and releases them afterwards.
 */
#include "cli/commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "board/make_move.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/legality.h"
#include "board/game.h"
#include "tablebase/syzygy.h"

namespace {

// Each Probe call overwrites both, so the printing functions always read the last FEN set up.
Position ProbePosition;
SyzygyRootResult Result;

const char* WdlText(int wdl) {
  switch (wdl) {
    case SyzygyWin: return "win";
    case SyzygyCursedWin: return "cursed win";
    case SyzygyDraw: return "draw";
    case SyzygyBlessedLoss: return "blessed loss";
    case SyzygyLoss: return "loss";
    default: return "not in the tables";
  }
}

// The FEN's fifty-move counter (its fifth field), 0 when it has none.
int FiftyMoveCounter(const std::string& fen) {
  // Skips four space-separated fields. For "8/8/8/8/8/8/8/K1k5 w - - 12 40", `at` stops on the
  // space after the second "-", and atoi then reads 12.
  int field = 0;
  size_t at = 0;
  while (field < 4 && at != std::string::npos) {
    at = fen.find_first_not_of(' ', at);
    if (at == std::string::npos) return 0;
    at = fen.find(' ', at);
    field++;
  }
  // A FEN with only four fields leaves `at` at npos here, so the counter is 0.
  if (at == std::string::npos) return 0;
  const char* text = fen.c_str() + at;
  while (*text == ' ') ++text;
  const int counter = (*text >= '0' && *text <= '9') ? atoi(text) : 0;
  // A value starting with '-' already gave 0 above; a very large count is capped at 1000.
  return std::clamp(counter, 0, 1000);
}

// Sets up and probes a FEN: nullptr, or the reason it could not be answered.
const char* Probe(const std::string& fen, PlyState** root, bool* castlingDropped) {
  RootState state;
  Position* pos = &ProbePosition;
  if (!ParseFen(fen.c_str(), pos->board, &state) || !IsPlayablePosition(pos->board, &state))
    return "not a legal position";
  *castlingDropped = (state.flags & AllCastling) != 0;
  state.flags &= ~AllCastling;  // no table holds castling rights
  BuildPieceLists(pos);
  BuildAttackTables(pos);
  pos->keyPtr = nullptr;
  *root = SetupRootPly(pos, state.side, state.flags);
  if (!SyzygyProbeRoot(pos, *root, FiftyMoveCounter(fen), &Result))
    return "not in the tables (or their distance-to-zero file is missing)";
  return nullptr;
}

// Moves ordered for the side to move: better results first; wins by shorter and losses by
// longer distance to zero.
void SortMoves() {
  // Assumes the wdl constants rise from loss to win, as AnswerLine's counts also do; stable_sort
  // keeps the generator's order for full ties.
  std::stable_sort(Result.moves, Result.moves + Result.count, [](const SyzygyMoveResult& a, const SyzygyMoveResult& b) {
    if (a.wdl != b.wdl) return a.wdl > b.wdl;
    return a.wdl >= SyzygyDraw ? a.dtz < b.dtz : a.dtz > b.dtz;
  });
}

std::string CoordinateText(Move move) {
  char text[16];
  MoveToText(text, move);
  // Drops the first character MoveToText writes, as the own-table probe does.
  return text + 1;
}

int ProbeOne(const std::string& fen) {
  PlyState* root = nullptr;
  bool castlingDropped = false;
  if (const char* error = Probe(fen, &root, &castlingDropped)) {
    std::fprintf(stderr, "kestrane tb probe: %s: %s\n", error, fen.c_str());
    // The exit status is chosen by comparing the error text, so status 2 depends on this string
    // matching the one in Probe.
    return std::strcmp(error, "not a legal position") == 0 ? 2 : 1;
  }
  std::printf("%s to move: %s, distance to zero %d plies\n", root->side == White ? "White" : "Black",
              WdlText(Result.wdl), Result.dtz);
  if (castlingDropped) std::printf("(castling rights ignored: the tables hold none)\n");
  SortMoves();
  if (Result.count > 0) std::printf("\n%-8s %-8s %-14s %s\n", "move", "", "result", "distance to zero");
  for (int i = 0; i < Result.count; ++i) {
    char longText[16];
    MoveToLongText(longText, Result.moves[i].move, 0);
    std::printf("%-8s %-8s %-14s %d\n", CoordinateText(Result.moves[i].move).c_str(), longText,
                WdlText(Result.moves[i].wdl), Result.moves[i].dtz);
  }
  return 0;
}

// One line per FEN: "win dtz 29 best a1a2 moves 16/0/0" (winning/drawing/losing moves for
// the side to move, cursed wins and blessed losses counted with wins and losses).
void AnswerLine(PlyState*) {
  // Uses only the Result that Probe filled for this line.
  SortMoves();
  int wins = 0, draws = 0, losses = 0;
  for (int i = 0; i < Result.count; ++i) {
    const int wdl = Result.moves[i].wdl;
    wins += wdl > SyzygyDraw;
    draws += wdl == SyzygyDraw;
    losses += wdl < SyzygyDraw;
  }
  std::printf("%s dtz %d best %s moves %d/%d/%d\n", WdlText(Result.wdl), Result.dtz,
              Result.count ? CoordinateText(Result.moves[0].move).c_str() : "none", wins, draws, losses);
}

}  // namespace

void AnswerFenLines(FenSetUp setUp, void (*answer)(PlyState* root)) {
  std::string line;
  while (std::getline(std::cin, line)) {
    // Strips the carriage return of CRLF input before parsing.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    PlyState* root = nullptr;
    bool castlingDropped = false;
    if (const char* error = setUp(line, &root, &castlingDropped)) {
      // Errors go to stdout, so every input line gets exactly one answer line; the flush lets a
      // piped reader see it at once.
      std::printf("error: %s\n", error);
    } else {
      answer(root);
    }
    std::fflush(stdout);
  }
}

int TbSyzygyProbe(const char* dirs, const char* fen) {
  if (!SyzygySupported()) {
    std::fprintf(stderr, "kestrane tb probe: this build has no Syzygy support (libfathom was missing)\n");
    return 1;
  }
  SyzygyFileReport report;
  const int men = SyzygyUsePaths(dirs, &report);
  // Skipped entries or files only produce a warning, and probing goes on with whatever was found.
  if (report.problem[0])
    std::fprintf(stderr, "kestrane tb probe: %d entries or files left out, the first: %s\n",
                 report.skippedEntries + report.rejected, report.problem);
  if (men == 0) {
    std::fprintf(stderr, "kestrane tb probe: no Syzygy tables found in %s\n", dirs);
    SyzygyRelease();
    return 1;
  }
  int status = 0;
  // An empty FEN switches to reading FEN lines from standard input; either way the tables are
  // released before returning.
  if (fen && fen[0]) status = ProbeOne(fen);
  else AnswerFenLines(Probe, AnswerLine);
  SyzygyRelease();
  return status;
}
