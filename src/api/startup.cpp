#include "api/startup.h"

#include <cstdlib>
#include <cstring>

#include "board/notation.h"
#include "board/game.h"
#include "board/geometry.h"
#include "board/position.h"
#include "base/random.h"
#include "kestrane.h"
#include "platform/platform.h"
#include "protocol/interpreter.h"
#include "protocol/options.h"
#include "eval/endgame.h"
#include "protocol/report.h"
#include "protocol/words.h"
#include "search/learning/position_learning.h"
#include "search/tablebase_search.h"
#include "search/search_control.h"
#include "search/threads/search_threads.h"
#include "search/time_control.h"
#include "search/hash_tables.h"
#include "search/trans_table.h"

// CPU clock of the thread that ran KestraneInit.
static ThreadClock EngineThreadClock;

void SetLearningFilePath(const char* directory) {
  // A cut path could name some other file; the bare name still finds the learning file
  // once the directory is the current one.
  if (strlen(directory) + sizeof LearningFileName > size_t(LearningPathSize)) directory = "";
  char path[LearningPathSize];
  CopyBounded(path, LearningPathSize, directory);
  AppendBounded(path, LearningPathSize, LearningFileName);
  SetLearningFile(path);
}

void ReleaseEngine() {
  EndSearchThreads();
  FreeHashTables();
  FreeGameHistory();
  free(EnginePosition);
  EnginePosition = nullptr;
  CloseThreadClock(&EngineThreadClock);
  ReleaseParamList();
}

// The search position, game history and hash tables, and the tables built once at start-up.
static int AllocateEngine(int hashKb) {
  Reports = InterpreterReports;
  SeedRandom(1);
  for (int i = 0; i < 100000; ++i) NextRandom();

  // Zeroed, without exceptions: a failed allocation is a null pointer.
  EnginePosition = static_cast<Position*>(calloc(1, sizeof(Position)));
  if (!EnginePosition) return 0;
  OpenThreadClock(&EngineThreadClock);
  if (!AllocateGameHistory()) {
    ReleaseEngine();
    return 0;
  }
  BuildGeometryTables();
  if (!AllocateHashTables(hashKb)) {
    ReleaseEngine();
    return 0;
  }
  ClearHashTables();
  ZeroTimeControl();
  MeasureSpeed();
  // Solved here, so that no search spends its clock on it.
  InitKpkTable();
  TrimLearningFile();
  return 1;
}

int InitEngine(int hashKb) {
  if (DebugSwitch) {
    CopyBounded(OutputLine, OutputLineSize, "Hello from Kestrane 9\n");
    SendOutputLine();
  }
  if (!AllocateEngine(hashKb)) return 0;
  SetOptionDefaults();
  int8_t board[65];
  RootState state;
  SetStartPosition(board, &state);
  SetGameRoot(board, state);
  LoadRootIntoPosition(EnginePosition);
  EndSearchSession();
  return 1;
}
