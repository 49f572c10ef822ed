/*
 * Implements the perft subcommand. It parses a depth, joins the remaining words into a FEN or
 * falls back to the start position, and loads that as the game root. It then prints each root
 * move's leaf count from PerftDivide, followed by their sum. The position and the division array
 * live in static storage rather than on the stack.
 */
#include "cli/commands.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/notation.h"
#include "board/game.h"
#include "base/engine_values.h"
#include "board/movegen.h"
#include "board/legality.h"
#include "board/legal_count.h"

namespace {

Position PerftPosition;
// This holds up to MaxListEntries * 2 root moves, and its length is passed to PerftDivide as the
// limit.
PerftDivision Divisions[MaxListEntries * 2];

// A decimal number in 1..MaxPly, nothing else.
int ParseDepth(const char* text) {
  // At most three characters are accepted, so the number stays below 1000 before the range check.
  // For example "12" gives 12, while "0", "1a" and "" give 0, the error value.
  if (text == nullptr || *text == 0 || std::strlen(text) > 3) return 0;
  int depth = 0;
  for (const char* p = text; *p; p++) {
    if (*p < '0' || *p > '9') return 0;
    depth = depth * 10 + (*p - '0');
  }
  return depth >= 1 && depth <= MaxPly ? depth : 0;
}

}  // namespace

int PerftCommand(int argc, char** argv) {
  int depth = ParseDepth(argc > 1 ? argv[1] : nullptr);
  if (depth == 0) {
    std::fprintf(stderr, "perft: DEPTH must be a number from 1 to %d\n", MaxPly);
    return 2;
  }
  // The words after the depth: the FEN, and --chess960 for castling written as the king
  // taking its rook.
  std::string fen;
  for (int i = 2; i < argc; i++) {
    if (std::strcmp(argv[i], "--chess960") == 0) {
      // The flag may appear anywhere after the depth and is never added to the FEN.
      Chess960Notation = 1;
      continue;
    }
    if (!fen.empty()) fen += ' ';
    fen += argv[i];
  }
  int8_t board[65];
  RootState state;
  if (!fen.empty()) {
    const char* problem = nullptr;
    if (!ParseFen(fen.c_str(), board, &state, &problem) || !IsPlayablePosition(board, &state)) {
      std::fprintf(stderr, "perft: not a playable position (%s): %s\n",
                   problem ? problem : "the position cannot be played", fen.c_str());
      return 2;
    }
  } else {
    SetStartPosition(board, &state);
  }
  // Set up as the game, whose castling squares the move texts follow.
  Position* pos = &PerftPosition;
  // The board becomes the game root and is then loaded into PerftPosition, whose root ply is
  // plies[0].
  SetGameRoot(board, state);
  LoadRootIntoPosition(pos);
  PlyState* root = &pos->plies[0];

  int count = PerftDivide(pos, root, depth, Divisions, int(sizeof Divisions / sizeof Divisions[0]));
  uint64_t total = 0;
  for (int i = 0; i < count; i++) {
    char text[16];
    MoveToText(text, Divisions[i].move);
    std::printf("%s: %" PRIu64 "\n", text + 1, Divisions[i].nodes);
    total += Divisions[i].nodes;
  }
  // The total is summed here from the divisions, not returned by PerftDivide.
  std::printf("\nNodes searched: %" PRIu64 "\n", total);
  return 0;
}
