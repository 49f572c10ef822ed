// Probes from four host threads while a fifth drops the tablebases and registers them again:
// every probe answers right or not at all, and none reads what the other thread frees.
#include <atomic>
#include <thread>
#include <vector>

#include "kestrane.h"
#include "tablebase/registry_fixture.h"

namespace {

class TbProbeRace : public TablebaseFixture {};

TEST_F(TbProbeRace, ProbesSurviveExitAndRegistration) {
  const int krk = EndgameRecordByName("krk"), kqkr = EndgameRecordByName("kqkr");
  WriteTableFiles(dir.path, krk);
  WriteTableFiles(dir.path, kqkr);
  const char* fens[] = {"8/8/8/3k4/8/8/8/K6R w - - 0 1", "8/8/8/3k4/8/8/8/K6R b - - 0 1",
                        "7r/8/8/3k4/8/8/1Q6/K7 w - - 0 1", "7r/8/8/3k4/8/8/1Q6/K7 b - - 0 1"};
  const int32_t results[] = {12, -11, 25, -24};
  ProbeArgs args[4];
  for (int i = 0; i < 4; ++i) {
    args[i] = ProbeArgsOfFen(fens[i]);
    const int record = i < 2 ? krk : kqkr;
    WriteResult(dir.path, record, args[i].side, IndexOfPosition(record, args[i]), results[i]);
  }
  ASSERT_EQ(InitExtern(dir.path), 4);
  std::atomic<int> wrong{0}, answered{0}, cycling{1};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int n = 0; cycling.load() || n < 100; ++n) {
        const int i = (t + n) % 4;
        int32_t result = 0;
        if (Probe(args[i], &result) == 1) {
          answered++;
          if (result != results[i]) wrong++;
        }
        const int pieces = TBMaxPiece();
        if (pieces != 0 && pieces != 4) wrong++;
      }
    });
  threads.emplace_back([&] {
    // Each round drops the only reference (everything is freed) and registers anew.
    for (int round = 0; round < 40; ++round) {
      TBExit();
      if (TBInitExtern(dir.path.c_str(), 1024) != 4) wrong++;
      TBNewGame();
    }
    cycling.store(0);
  });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(answered.load(), 0);
}

}  // namespace
