/*
 * Runs the bench subcommand: a fixed list of FEN positions, each searched to the same depth
 * through the UCI interpreter. BenchCommand parses the depth and thread count, initialises the
 * engine with a fixed hash size and turns off position learning. For each position it then starts
 * a new game, clears the hash, sets the position and times only the go command. It prints
 * per-position node counts, then the total, the summed time and the nodes per second.
 */
#include "cli/commands.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/position.h"
#include "kestrane.h"
#include "platform/platform.h"
#include "protocol/interpreter.h"
#include "search/threads/search_threads.h"

// This depth is used when no depth word is given, and the usage text shows it.
constexpr int DefaultBenchDepth = 8;

// Openings, middlegames with both castlings, tactics, and endgames of every kind.
static const char* const BenchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 3 8",
    "r2q1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/R2Q1RK1 w - - 0 10",
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 9 13",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2NB4/PPPQ2PP/2KR3R w - - 0 13",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - - 0 1",
    "1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w - - 0 1",
    "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - - 0 1",
    "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - - 0 1",
    "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
    "8/5pk1/6p1/8/5P2/6P1/5K2/3B4 w - - 0 1",
    "8/8/1p1k4/1P6/3K4/8/8/8 w - - 0 1",
    "6k1/8/8/8/8/8/1K6/3Q4 w - - 0 1",
    "8/8/8/8/8/2k5/1q6/K7 b - - 0 1",
    "8/3k4/8/8/8/8/4P3/4K3 w - - 0 1",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5",
};

// Copies the line into a zero-terminated buffer for ExecuteCommand and drops the command's result.
static void Execute(const std::string& line) {
  std::vector<char> text(line.begin(), line.end());
  text.push_back(0);
  ExecuteCommand(text.data());
}

// "bench [DEPTH] [--threads N]": every word must be one of these.
static bool ParseBenchWords(int argc, char** argv, int* depth, int* threads) {
  bool depthSeen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    char* end = nullptr;
    // --threads needs a following word. As the last word it falls to the depth branch, where
    // strtol stops at the dash and the word is rejected.
    if (word == "--threads" && i + 1 < argc) {
      const long n = strtol(argv[++i], &end, 10);
      // The whole word must convert, to a value from 1 to MaxSearchThreads; "4x" and "0" fail.
      if (*end != 0 || n < 1 || n > MaxSearchThreads) return false;
      *threads = int(n);
    } else if (!depthSeen) {
      const long n = strtol(argv[i], &end, 10);
      // The depth range is 1..99; for example "12" sets depth 12.
      if (*end != 0 || n < 1 || n > 99) return false;
      *depth = int(n);
      depthSeen = true;
    } else {
      return false;
    }
  }
  return true;
}

int BenchCommand(int argc, char** argv) {
  int depth = DefaultBenchDepth, threads = 1;
  if (!ParseBenchWords(argc, argv, &depth, &threads)) {
    fprintf(stderr, "usage: kestrane bench [DEPTH] [--threads N]  (DEPTH 1..99, default %d; N 1..%d, default 1)\n",
            DefaultBenchDepth, MaxSearchThreads);
    return 2;
  }
  if (KestraneInit(16 * 1024, nullptr, "./", 0) < 0) {
    fprintf(stderr, "kestrane bench: not enough memory for the hash tables\n");
    return 1;
  }
  // Learning would carry one search into the next and break the signature.
  Execute("setoption name Position Learning value false");
  if (threads > 1) Execute("setoption name Threads value " + std::to_string(threads));
  // The position count comes from the array itself, so adding a FEN needs no other change.
  const int count = int(sizeof BenchPositions / sizeof BenchPositions[0]);
  // The time counts the searches alone: clearing the tables between positions is not search,
  // and at several threads it would stand for serial time in the speed-up figures.
  uint64_t total = 0;
  uint32_t ms = 0;
  for (int i = 0; i < count; ++i) {
    // The new game and the hash clear happen before the clock starts.
    Execute("ucinewgame");
    Execute("setoption name Clear Hash");
    Execute(std::string("position fen ") + BenchPositions[i]);
    const uint32_t start = TickCount();
    Execute("go depth " + std::to_string(depth));
    // Unsigned subtraction still gives the right span if the tick counter wraps once between the
    // two reads.
    ms += TickCount() - start;
    // The node count is read after go returns, for this position alone; the total adds them up.
    uint64_t nodes = SearchNodeCount(EnginePosition);
    total += nodes;
    printf("Position %2d/%d: %" PRIu64 " nodes\n", i + 1, count, nodes);
  }
  // The thread count printed is the one the search reports, not the requested one.
  if (threads > 1) printf("Threads: %d\n", SearchThreadCount());
  // For example 2,000,000 nodes in 500 ms gives an NPS of 4,000,000; a zero time prints 0 instead
  // of dividing.
  printf("Nodes: %" PRIu64 "  Time: %u  NPS: %" PRIu64 "\n", total, ms, ms ? total * 1000 / ms : 0);
  KestraneQuit();
  return 0;
}
