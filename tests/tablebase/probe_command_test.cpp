// `kestrane tb probe` run as a separate process on written tables.
#include <unistd.h>

#include <cstdio>

#include "tablebase/registry_fixture.h"

namespace {

// Runs the built program in a shell against a temporary directory holding KRK table files in which
// only three results are written, so every answer the tests expect comes from those three values.
class TbProbeCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(KestraneProgram().c_str(), X_OK), 0) << KestraneProgram();
    // Store uses krk, so it must be set before the results are written.
    krk = EndgameRecordByName("krk");
    WriteTableFiles(dir.path, krk);
    Store("8/8/8/3k4/8/8/8/K6R w - - 0 1", 3);
    // The stored result is for the side to move after the move: Black mated in 2 here gives
    // White's h1h5 a mate in 3, and -5 below gives a1b1 a mate in 6.
    Store("8/8/8/3k3R/8/8/8/K7 b - - 0 1", -2);   // after h1h5
    Store("8/8/8/3k4/8/8/8/1K5R b - - 0 1", -5);  // after a1b1
  }
  void Store(const char* fen, int32_t result) {
    ProbeArgs args = ProbeArgsOfFen(fen);
    WriteResult(dir.path, krk, args.side, IndexOfPosition(krk, args), result);
  }
  // The arguments follow the path unquoted, so a FEN reaches the program as several shell words.
  std::string Command(const std::string& arguments) {
    return KestraneProgram() + " tb probe --path " + dir.path + " " + arguments;
  }
  TempDirectory dir;
  int krk = 0;
};

TEST_F(TbProbeCommand, TableOfMovesBestFirst) {
  CommandRun run = RunShell(Command("8/8/8/3k4/8/8/8/K6R w - - 0 1"));
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("White to move: mate in 3\n"), 0u) << run.out;
  // The output lists the best move first: the mate in 3, then the mate in 6, then the draws.
  size_t first = run.out.find("h1h5     Rh1-h5   mate in 3\n"), second = run.out.find("a1b1     Ka1-b1   mate in 6\n");
  size_t draw = run.out.find("     draw\n");
  EXPECT_NE(first, std::string::npos) << run.out;
  EXPECT_LT(first, second) << run.out;
  EXPECT_LT(second, draw) << run.out;
  // 16 legal moves: 3 king moves and 13 rook moves.
  int rows = 0;
  // Move rows start a line with the moving piece's square, a1 for the king and h1 for the rook, so
  // counting both prefixes counts the rows.
  for (size_t at = run.out.find("\nh1"); at != std::string::npos; at = run.out.find("\nh1", at + 1)) ++rows;
  for (size_t at = run.out.find("\na1"); at != std::string::npos; at = run.out.find("\na1", at + 1)) ++rows;
  EXPECT_EQ(rows, 16) << run.out;
}

TEST_F(TbProbeCommand, OneLinePerFenFromInput) {
  const std::string input =
      "8/8/8/3k4/8/8/8/K6R w - - 0 1\\n"
      "not a fen\\n"
      "8/8/8/3k4/8/8/8/K6R b - - 0 1\\n"
      "8/8/8/3k4/8/8/8/1K5R b - - 0 1\\n"
      "8/8/8/3k4/8/8/8/KQ6 w - - 0 1\\n"
      "3k3R/8/3K4/8/8/8/8/8 b - - 0 1\\n"
      "3k4/8/3K4/8/8/8/8/8 b - - 0 1\\n";
  // With no arguments the command reads FENs from standard input; the doubled backslash leaves
  // printf to turn each \n into a line break.
  CommandRun run = RunShell("printf '" + input + "' | " + Command(""));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "mate in 3, best h1h5\n"
            "error: not a legal position\n"
            "draw, best d5c5\n"
            "mated in 5, best d5c5\n"  // only the position itself has a value written
            "not registered: endgame kqk\n"
            "checkmated\n"
            "draw, best d8c8\n");  // bare kings
}

// Exit status 1 marks an endgame or a directory it cannot answer from, and 2 marks input it cannot
// read.
TEST_F(TbProbeCommand, ClearMessagesForWhatItCannotAnswer) {
  CommandRun unregistered = RunShell(Command("8/8/8/3k4/8/8/8/KQ6 w - - 0 1"));
  EXPECT_EQ(unregistered.status, 1);
  EXPECT_NE(unregistered.out.find("endgame kqk (White's pieces first) is not registered"), std::string::npos)
      << unregistered.out;
  CommandRun bad = RunShell(Command("8/8/9/k/K w"));
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.out.find("not a legal position"), std::string::npos) << bad.out;
  CommandRun none = RunShell(KestraneProgram() + " tb probe --path /no/such/dir '8/8/8/3k4/8/8/8/K6R w - - 0 1'");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("no tablebase files found"), std::string::npos) << none.out;
  CommandRun noPath = RunShell(KestraneProgram() + " tb probe --path");
  EXPECT_EQ(noPath.status, 2);
  EXPECT_NE(noPath.out.find("--path needs"), std::string::npos) << noPath.out;
}

// Without --path the tablebase directory comes from the [Tablebase] Path entry of Morvelin.ini in
// the current directory, which is why the command runs after cd.
TEST_F(TbProbeCommand, WithoutPathTheSettingsFileOfTheCurrentDirectory) {
  TempDirectory engine;
  FILE* ini = fopen(engine.File("Morvelin.ini").c_str(), "w");
  ASSERT_NE(ini, nullptr);
  fprintf(ini, "[Tablebase]\nPath=%s\nCacheSizeKB=2048\n", dir.path.c_str());
  fclose(ini);
  CommandRun run =
      RunShell("cd " + engine.path + " && " + KestraneProgram() + " tb probe 8/8/8/3k4/8/8/8/K6R w - - 0 1");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("White to move: mate in 3\n"), 0u) << run.out;
}

}  // namespace
