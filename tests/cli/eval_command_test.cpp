// The `kestrane eval` tool run as a user runs it: term groups, the total as the last line,
// and one line on stderr with status 2 for a position it cannot evaluate.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "eval/eval_fixture.h"
#include "support/program.h"

namespace {

// Runs the program with `eval` and each argument single-quoted; standard error kept apart.
CommandRun RunEval(const std::vector<std::string>& args) {
  std::string command = KestraneProgram();
  command = "'" + command + "' eval";
  for (const std::string& arg : args) command += " '" + arg + "'";
  return RunShell(command, true);
}

std::string LastLine(const std::string& text) {
  size_t end = text.find_last_not_of('\n');
  size_t start = text.rfind('\n', end);
  start = start == std::string::npos ? 0 : start + 1;
  return text.substr(start, end - start + 1);
}

}  // namespace

TEST(EvalCommand, PrintsTheGroupsAndTheTotalOfEvaluate) {
  const char* fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R b KQ - 0 8";
  CommandRun o = RunEval({"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R", "b", "KQ", "-", "0", "8"});
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(o.err.empty()) << o.err;
  for (int g = 0; g < EvalGroupCount; g++)
    EXPECT_NE(o.out.find(std::string(EvalGroupName[g]) + ": "), std::string::npos) << EvalGroupName[g];
  EvalSetup s;
  s.Load(fen);
  EXPECT_EQ(LastLine(o.out), "Total: " + std::to_string(s.Full()));
}

TEST(EvalCommand, WithoutAPositionEvaluatesTheStart) {
  CommandRun o = RunEval({});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(LastLine(o.out), "Total: 10");  // the side to move's ten points
}

TEST(EvalCommand, BadPositionsFailWithOneLine) {
  std::string longJunk(100000, 'Q');
  const char* bad[] = {"",
                       "not a fen",
                       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
                       "8/8/8/8/8/8/8/8 w - - 0 1",
                       "4k3/8/8/8/8/8/8/4KK2 w - - 0 1",
                       "4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1",
                       "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
                       longJunk.c_str()};
  for (const char* fen : bad) {
    CommandRun o = RunEval({fen});
    EXPECT_EQ(o.status, 2) << fen;
    EXPECT_TRUE(o.out.empty()) << fen;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << fen;
  }
}
