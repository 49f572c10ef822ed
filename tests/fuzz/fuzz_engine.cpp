/*
 * Runs the engine in the same process for the fuzz targets. FuzzStartEngine does its setup once:
 * it gives the engine a scratch directory, sends its printed text into a buffer and starts a
 * watchdog thread. FuzzExecute runs one command line and returns what was printed during it. It
 * also counts commands in a serial number, so the watchdog can tell one command from the next.
 * FuzzCheckEngine runs after a target's commands: it checks the position's invariant, asks for a
 * depth-2 search and checks the best move it reports.
 */
#include "fuzz_engine.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "board/game.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/legal_count.h"
#include "kestrane.h"
#include "protocol/interpreter.h"
#include "board/make_move.h"

// Holds the text printed since the last FuzzExecute began; KeepOutput adds a newline after each
// line.
static std::string Printed;
static std::atomic<int> CommandRunning{0};
// Goes up once per command, so the watchdog restarts its timer even when two commands run back to
// back and CommandRunning never reads 0 in between.
static std::atomic<uint32_t> CommandSerial{0};

static void KeepOutput(const char* text) {
  Printed += text;
  Printed += '\n';
}

static void KESTRANE_CDECL IgnoreNodes(uint32_t, uint32_t, int32_t) {}
static void KESTRANE_CDECL IgnoreDepth(int32_t, int32_t) {}
static void KESTRANE_CDECL IgnoreMove(const char*, int32_t, int32_t) {}
static void KESTRANE_CDECL IgnoreLine(const char*, int32_t) {}
static const KestraneCallbacks Callbacks = {nullptr,    IgnoreNodes, IgnoreDepth, IgnoreMove,
                                            IgnoreLine, nullptr,     nullptr};

// Stops any command that has run for more than a few milliseconds, again and again, the
// way a host's second thread would.
static void Watchdog() {
  uint32_t seen = 0;
  auto since = std::chrono::steady_clock::now();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    uint32_t serial = CommandSerial.load(std::memory_order_relaxed);
    // An idle engine or a new command resets the timer. Once the same command has run for more
    // than 20 ms, the stop is sent again on every 2 ms poll until the command returns.
    if (!CommandRunning.load(std::memory_order_relaxed) || serial != seen) {
      seen = serial;
      since = std::chrono::steady_clock::now();
      continue;
    }
    if (std::chrono::steady_clock::now() - since > std::chrono::milliseconds(20)) KestraneStopAnalyse();
  }
}

void FuzzStartEngine() {
  static int started = 0;
  if (started) return;
  started = 1;
  char pattern[] = "/tmp/kestrane-fuzz-XXXXXX";
  const char* directory = mkdtemp(pattern);
  // If mkdtemp fails, /tmp is used instead; either way KestraneInit gets a path that ends in a
  // separator.
  std::string withSeparator = std::string(directory ? directory : "/tmp") + "/";
  if (KestraneInit(1024, &Callbacks, withSeparator.c_str(), 0) < 0) {
    fprintf(stderr, "KestraneInit failed\n");
    abort();
  }
  OutputSink = KeepOutput;
  std::thread(Watchdog).detach();
}

std::string FuzzExecute(const std::string& line) {
  std::string copy = line;
  Printed.clear();
  CommandSerial.fetch_add(1, std::memory_order_relaxed);
  CommandRunning.store(1, std::memory_order_relaxed);
  ExecuteCommand(copy.data());
  CommandRunning.store(0, std::memory_order_relaxed);
  return Printed;
}

static int GameHasLegalMove() {
  static Position* scratch = static_cast<Position*>(calloc(1, sizeof(Position)));
  LoadRootIntoPosition(scratch);
  // A depth-1 count in a copy of the root counts the legal moves, so any non-zero result means the
  // game has at least one.
  return Perft(scratch, &scratch->plies[0], 1) > 0;
}

void FuzzCheckEngine() {
  if (!PositionIsOk(EnginePosition, &EnginePosition->plies[0])) {
    fprintf(stderr, "the game position fails its invariant check\n");
    abort();
  }
  std::string out = FuzzExecute("go depth 2");
  size_t at = out.rfind("bestmove");
  if (at == std::string::npos) {
    fprintf(stderr, "go depth 2 printed no bestmove: [%s]\n", out.c_str());
    abort();
  }
  char move[16] = "";
  sscanf(out.c_str() + at, "bestmove %15s", move);
  int legal = ParseLegalGameMove(move) != 0;
  // After a refused position there is no game: "0000" is the only right answer.
  if (!HasGamePosition()) {
    if (strcmp(move, "0000") != 0) {
      fprintf(stderr, "go depth 2 answered %s without a position\n", move);
      abort();
    }
    return;
  }
  // An unrecognised best move is an error only when the position has a legal move; with none, as
  // in mate or stalemate, any reply passes.
  if (!legal && GameHasLegalMove()) {
    fprintf(stderr, "go depth 2 answered %s, not a legal move of the position\n", move);
    abort();
  }
}

std::string FuzzText(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}
