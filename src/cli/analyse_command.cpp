/*
 * Implements the analyse subcommand by turning its options into UCI lines for the engine's
 * interpreter. AnalyseCommand parses the options and checks a given FEN before the engine starts.
 * It then initialises the engine with the default hash size, applies the options in a fixed order,
 * sends position and go, prints the checked best move and quits. Usage and FEN errors return 2,
 * and a failed init returns 1.
 */
#include "cli/commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/notation.h"
#include "board/legality.h"
#include "cli/uci_search.h"
#include "cli/uci_output.h"
#include "kestrane.h"
#include "protocol/interpreter.h"
#include "protocol/options.h"

static int Usage() {
  fprintf(stderr,
          "usage: kestrane analyse [--fen FEN] [--depth D | --movetime MS | --nodes N] [--multipv K]"
          " [--path DIR[;DIR]] [--syzygy DIR[:DIR]] [--chess960]\n");
  return 2;
}

// Accepts only 1 to 9 decimal digits, so the value fits an int; empty text and signs fail.
static bool IsCount(const char* text) {
  if (!*text) return false;
  for (const char* c = text; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  return strlen(text) <= 9;
}

static int Execute(const std::string& line) {
  // ExecuteCommand receives a zero-terminated char buffer, so the line is copied into one.
  std::vector<char> text(line.begin(), line.end());
  text.push_back(0);
  return ExecuteCommand(text.data());
}

int AnalyseCommand(int argc, char** argv) {
  std::string fen, limit = "depth 10", lines = "1", paths, syzygy;
  bool tablebases = false, chess960 = false;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    // --chess960 is the only option without a value; every other option takes the next word, and a
    // missing word is a usage error.
    if (option == "--chess960") {
      chess960 = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (option == "--fen") {
      fen = value;
    } else if ((option == "--depth" || option == "--movetime" || option == "--nodes") && IsCount(value)) {
      // A later limit replaces an earlier one: --depth 5 --nodes 1000 gives "nodes 1000", with the
      // leading dashes dropped.
      limit = option.substr(2) + " " + value;
    } else if (option == "--syzygy") {
      syzygy = value;
    } else if (option == "--path") {
      paths = value;
      tablebases = true;
    } else if (option == "--multipv" && IsCount(value) && atoi(value) >= 1 && atoi(value) <= 20) {
      lines = value;
    } else {
      return Usage();
    }
  }
  std::string position = fen.empty() ? "position startpos" : "position fen " + fen;
  int8_t board[65];
  RootState state;
  const char* problem = nullptr;
  // A bad FEN is reported before KestraneInit, so nothing needs shutting down.
  if (!fen.empty() && !(ParseFen(fen.c_str(), board, &state, &problem) && IsPlayablePosition(board, &state))) {
    fprintf(stderr, "kestrane analyse: not a playable FEN (%s): %s\n",
            problem ? problem : "the position cannot be played", fen.c_str());
    return 2;
  }

  OutputSink = UciOutputSink;
  if (KestraneInit(OptionDefaultNumber("Hash") * 1024, UciInfoCallbacks(), "./", 0) < 0) {
    fprintf(stderr, "kestrane analyse: not enough memory for the hash tables\n");
    return 1;
  }
  // The engine is already running here, so a rejected NalimovPath quits it before returning 2.
  if (tablebases && ApplyOption("NalimovPath", paths.c_str()) != 1) {
    KestraneQuit();
    return 2;
  }
  if (!syzygy.empty()) Execute("setoption name SyzygyPath value " + syzygy);
  Execute("setoption name Position Learning value false");
  Execute("setoption name MultiPV value " + lines);
  if (chess960) Execute("setoption name UCI_Chess960 value true");
  // Options are all sent before position and go.
  Execute(position);
  Execute("go " + limit);
  PrintLine(CheckedBestMove(TakeBestMoveText()));
  KestraneQuit();
  return 0;
}
