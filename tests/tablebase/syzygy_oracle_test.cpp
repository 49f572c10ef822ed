// The engine's Syzygy probes against the fathom program on random legal positions of every
// 3- and 4-man endgame, both sides to move, en passant included: win/draw/loss, distance to
// zero, and how many moves win, draw and lose. The fast tier takes a few positions of each
// endgame, the slow tier thousands.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board_fixture.h"
#include "tablebase/syzygy.h"
#include "tablebase/syzygy_positions.h"

namespace {

// One fathom result; dtz stays -1 and wdl empty when fathom printed no such line.
struct Answer {
  std::string wdl;  // "Win", "CursedWin", "Draw", "BlessedLoss", "Loss"
  int dtz = -1;
  int wins = 0, draws = 0, losses = 0;
};

// Moves are counted as commas plus one, so a list with two commas counts 3, and an empty list
// counts 0.
int CountMoves(const std::string& list) {
  if (list.empty()) return 0;
  int n = 1;
  for (char c : list) n += c == ',';
  return n;
}

// The value of a PGN tag line `[Name "value"]`.
bool TagValue(const std::string& line, const char* name, std::string* value) {
  // rfind at position 0 is a prefix test. The value drops the prefix and the last two characters,
  // so `[DTZ "12"]` gives "12"; the line must end in `"]`.
  const std::string start = std::string("[") + name + " \"";
  if (line.rfind(start, 0) != 0) return false;
  *value = line.substr(start.size(), line.size() - start.size() - 2);
  return true;
}

// fathom's answers, one program run per position, in two runs side by side.
std::vector<Answer> FathomAnswers(const std::vector<std::string>& fens, const std::string& dir) {
  // An empty return makes the caller's size check fail.
  const std::string work = MakeTempDirectory("kestrane-fathom");
  if (work.empty()) return {};
  std::ofstream a(work + "/fens0"), b(work + "/fens1");
  // Even-numbered FENs go to fens0 and odd-numbered ones to fens1.
  for (size_t i = 0; i < fens.size(); ++i) (i % 2 ? b : a) << fens[i] << "\n";
  a.close();
  b.close();
  std::ofstream script(work + "/run.sh");
  // Only the five tag lines of each fathom run are kept, followed by END, so an answer missing
  // some tags still lines up with its FEN. The first probe runs in the background and wait joins
  // both.
  script << "probe() { while IFS= read -r f; do '" << FathomProgram() << "' --path='" << dir
         << "' \"$f\" 2>/dev/null | grep -E '^\\[(WDL|DTZ|WinningMoves|DrawingMoves|LosingMoves) '; echo END; done; }\n"
         << "cd '" << work << "' && probe < fens0 > out0 & cd '" << work << "' && probe < fens1 > out1\nwait\n";
  script.close();
  if (system(("sh " + work + "/run.sh").c_str()) != 0) return {};
  std::vector<std::vector<Answer>> parts(2);
  for (int p = 0; p < 2; ++p) {
    std::ifstream in(work + "/out" + std::to_string(p));
    Answer answer;
    std::string line, value;
    while (std::getline(in, line)) {
      // END closes one position's answer and starts an empty one.
      if (line == "END") {
        parts[p].push_back(answer);
        answer = Answer{};
      } else if (TagValue(line, "WDL", &value)) {
        answer.wdl = value;
      } else if (TagValue(line, "DTZ", &value)) {
        answer.dtz = atoi(value.c_str());
      } else if (TagValue(line, "WinningMoves", &value)) {
        answer.wins = CountMoves(value);
      } else if (TagValue(line, "DrawingMoves", &value)) {
        answer.draws = CountMoves(value);
      } else if (TagValue(line, "LosingMoves", &value)) {
        answer.losses = CountMoves(value);
      }
    }
  }
  RemoveDirectory(work);
  std::vector<Answer> answers;
  // FEN i is answer i/2 of part i%2. A missing answer becomes an empty Answer, which fails its
  // comparisons instead of shifting the later answers.
  for (size_t i = 0; i < fens.size(); ++i) {
    const std::vector<Answer>& part = parts[i % 2];
    answers.push_back(i / 2 < part.size() ? part[i / 2] : Answer{});
  }
  return answers;
}

// Returns fathom's spelling so the values compare as strings; "none" never matches an answer.
const char* WdlName(int wdl) {
  switch (wdl) {
    case SyzygyWin: return "Win";
    case SyzygyCursedWin: return "CursedWin";
    case SyzygyDraw: return "Draw";
    case SyzygyBlessedLoss: return "BlessedLoss";
    case SyzygyLoss: return "Loss";
    default: return "none";
  }
}

// Compares every position; returns how many were compared (positions without a legal move
// are left to the rules and not counted).
int CompareWithFathom(int perEndgame, unsigned seed) {
  // The same endgames are expected in every run.
  const std::vector<std::string> endgames = SyzygyEndgames(SyzygyTestDir());
  EXPECT_EQ(endgames.size(), 35u) << "every 3- and 4-man endgame";
  std::vector<std::string> fens;
  int epPositions = 0;
  for (const std::string& endgame : endgames) {
    // Each endgame gets its own consecutive seed, so the positions are the same in every run.
    std::vector<std::string> some = RandomSyzygyFens(endgame, perEndgame, seed++);
    EXPECT_EQ(int(some.size()), perEndgame) << endgame;
    fens.insert(fens.end(), some.begin(), some.end());
  }
  // An FEN without an en-passant square carries " - - " for castling and en passant; the ones that
  // do not are counted.
  for (const std::string& fen : fens) epPositions += fen.find(" - - ") == std::string::npos;
  EXPECT_GT(epPositions, 0) << "some positions have an en-passant square";
  // fathom is run before the engine loads its tables.
  const std::vector<Answer> answers = FathomAnswers(fens, SyzygyTestDir());
  EXPECT_EQ(answers.size(), fens.size());
  if (answers.size() != fens.size()) return 0;

  SyzygyFileReport report;
  EXPECT_EQ(SyzygyUsePaths(SyzygyTestDir(), &report), 4);
  EXPECT_EQ(report.rejected, 0) << report.problem;
  int compared = 0;
  static SyzygyRootResult result;
  for (size_t i = 0; i < fens.size(); ++i) {
    BoardSetup setup;
    PlyState* root = setup.Load(fens[i].c_str());
    const int wdl = SyzygyProbeWdl(setup.pos.get(), root);
    const bool probed = SyzygyProbeRoot(setup.pos.get(), root, 0, &result);
    EXPECT_TRUE(probed) << fens[i];
    // A position with no legal root move (mate or stalemate) has nothing to compare and is
    // skipped.
    if (!probed || result.count == 0) continue;
    ++compared;
    const Answer& oracle = answers[i];
    int wins = 0, draws = 0, losses = 0;
    // Each root move counts as a win, draw or loss by where its value falls against SyzygyDraw.
    for (int m = 0; m < result.count; ++m) {
      wins += result.moves[m].wdl > SyzygyDraw;
      draws += result.moves[m].wdl == SyzygyDraw;
      losses += result.moves[m].wdl < SyzygyDraw;
    }
    EXPECT_EQ(WdlName(result.wdl), oracle.wdl) << fens[i];
    EXPECT_EQ(WdlName(wdl), oracle.wdl) << fens[i] << " (win/draw/loss probe)";
    EXPECT_EQ(result.dtz, oracle.dtz) << fens[i];
    EXPECT_EQ(wins, oracle.wins) << fens[i];
    EXPECT_EQ(draws, oracle.draws) << fens[i];
    EXPECT_EQ(losses, oracle.losses) << fens[i];
  }
  SyzygyRelease();
  return compared;
}

TEST(SyzygyOracle, AFewPositionsOfEveryEndgameAgreeWithFathom) {
  if (FathomProgram().empty() || !SyzygySupported()) GTEST_SKIP() << "fathom or libfathom is not installed";
  // 35 endgames times 4 positions makes 140; at least 130 must have a legal move and be compared.
  EXPECT_GE(CompareWithFathom(4, 1), 130);
}

}  // namespace

TEST(SlowSyzygyOracle, ThousandsOfPositionsAgreeWithFathom) {
  if (FathomProgram().empty() || !SyzygySupported()) GTEST_SKIP() << "fathom or libfathom is not installed";
  // 35 times 70 makes 2450 positions, of which at least 2300 must be compared.
  EXPECT_GE(CompareWithFathom(70, 1000), 2300);
}
