// Index routine calls per second on random legal positions of a four-, a five- and a
// six-piece record, and index-to-position decodes per second (what a generator pays per
// index).
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "tablebase/endgame_table.h"
#include "tbgen/index_count.h"
#include "tablebase/index_tables.h"

// Piece squares of one position, 24 slots per side, as TbIndexToPosition fills them.
struct Sample {
  int32_t white[24], black[24];
};

// Draws random indices of the side's table until n of them decode to a legal position without en
// passant; the fixed seed gives the same samples on every run.
static std::vector<Sample> LegalSamples(int record, int side, int n) {
  std::vector<Sample> samples;
  std::mt19937_64 rng(42);
  while (int(samples.size()) < n) {
    Sample s;
    uint64_t index = rng() % (side ? EndgameTable[record].countBlack : EndgameTable[record].countWhite);
    int32_t ep;
    if (TbIndexToPosition(record, side, index, s.white, s.black, &ep) && ep == TbNoEnPassant &&
        TbPositionIsLegal(record, side, s.white, s.black, ep))
      samples.push_back(s);
  }
  return samples;
}

int main() {
  BuildTablebaseIndex();
  for (const char* name : {"kqkr", "krpkr", "kqrkqr", "kqpkrp"}) {
    int record = EndgameRecordByName(name);
    // Black-to-move samples, timed with the black index routine below.
    auto samples = LegalSamples(record, 1, 1 << 16);
    TbIndexRoutine routine = EndgameTable[record].indexBlack;
    uint64_t sum = 0, calls = 0;
    auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 64; round++)
      for (const Sample& s : samples) {
        // The last argument alternates with the round; the sum keeps the calls from being
        // optimised away, and its low byte is printed.
        sum += routine(s.white, s.black, TbNoEnPassant, round & 1);
        calls++;
      }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int32_t w[24], b[24], ep;
    uint64_t count = EndgameTable[record].countBlack, decodes = 1 << 20, found = 0;
    start = std::chrono::steady_clock::now();
    // Multiplying i by a fixed odd constant modulo count scatters the decoded indices over the
    // table; found counts the decodes that succeed.
    for (uint64_t i = 0; i < decodes; i++) found += TbIndexToPosition(record, 1, (i * 2654435761u) % count, w, b, &ep);
    double decodeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("%-7s index %6.1f M/s   decode %5.2f M/s   (%llu %llu)\n", name, calls / seconds / 1e6,
           decodes / decodeSeconds / 1e6, (unsigned long long)(sum & 0xff), (unsigned long long)found);
  }
  return 0;
}
