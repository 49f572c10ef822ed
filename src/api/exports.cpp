// The exported engine functions: each edits a stored line or runs a command.
#include "api/exports.h"

#include <cstdio>
#include <cstring>

#include "api/startup.h"
#include "board/notation.h"
#include "base/engine_values.h"
#include "kestrane.h"
#include "platform/platform.h"
#include "protocol/go_command.h"
#include "protocol/interpreter.h"
#include "protocol/report.h"
#include "protocol/words.h"
#include "search/root/root_search.h"
#include "search/search_control.h"
#include "search/hash_tables.h"
#include "search/trans_table.h"
#include "tablebase/syzygy.h"

#define EXPORT extern "C" KESTRANE_API

char PositionLine[PositionLineSize];
SearchRequest HostRequest = DepthRequest(3);
int32_t LastAnalysePondered = 1;
int32_t EngineInitialised;

static int RunCommand(const char* text) {
  char line[32];
  CopyBounded(line, sizeof line, text);
  return ExecuteCommand(line);
}

EXPORT int32_t KESTRANE_CDECL KestraneInit(int32_t hashKb, const KestraneCallbacks* callbacks, const char* directory,
                                           int32_t) {
  HostCallbacks = callbacks ? *callbacks : KestraneCallbacks{};
  if (!directory) directory = "";
  SetLearningFilePath(directory);
  SetWorkingDirectory(directory);
  if (EngineInitialised) {  // a second start-up replaces the first
    ReleaseEngine();
    EngineInitialised = 0;
  }
  StopTablebases();
  if (!InitEngine(hashKb)) return -1;
  StartTablebases();
  LastAnalysePondered = 1;
  HostRequest = DepthRequest(3);
  EngineInitialised = 1;
  return hashKb;
}

EXPORT void KESTRANE_CDECL KestraneQuit() {
  if (!EngineInitialised) return;
  ReleaseEngine();
  StopTablebases();
  SyzygyRelease();
  EngineInitialised = 0;
}

EXPORT const char* KESTRANE_CDECL KestraneGetVersion() { return "Kestrane 9"; }
EXPORT const char* KESTRANE_CDECL KestraneGetAuthor() { return "The Kestrane developers"; }

EXPORT void KESTRANE_CDECL KestraneSetPosition(const char* fen) {
  CopyBounded(PositionLine, PositionLineSize, "position fen ");
  AppendBounded(PositionLine, PositionLineSize, fen);
  AppendBounded(PositionLine, PositionLineSize, " moves");
}

EXPORT void KESTRANE_CDECL KestraneSetStartPosition() {
  CopyBounded(PositionLine, PositionLineSize, "position startpos moves");
}

EXPORT void KESTRANE_CDECL KestraneEnterMove(const char* move) {
  AppendBounded(PositionLine, PositionLineSize, " ");
  AppendBounded(PositionLine, PositionLineSize, move);
}

// The host's seconds as milliseconds; a negative time counts as none left.
static int32_t HostMilliseconds(int32_t seconds) {
  int64_t ms = int64_t(seconds) * 1000;
  return ms < 0 ? 0 : ms > INT32_MAX ? INT32_MAX : int32_t(ms);
}

// One time control at a time: each call replaces the limits of the one before.
static void SetHostClock(int32_t movesToGo, int32_t seconds, int32_t incrementSeconds) {
  SearchRequest request{};
  request.given = LimitWhiteTime | LimitBlackTime;
  request.time[0] = request.time[1] = HostMilliseconds(seconds);
  request.increment[0] = request.increment[1] = HostMilliseconds(incrementSeconds);
  if (movesToGo > 0) {
    request.given |= LimitMovesToGo;
    request.movesToGo = movesToGo;
  }
  request.lines = 1;
  HostRequest = request;
}

EXPORT void KESTRANE_CDECL KestraneSetTime(int32_t movesToGo, int32_t seconds, int32_t incrementSeconds) {
  SetHostClock(movesToGo, seconds, incrementSeconds);
}

EXPORT void KESTRANE_CDECL KestraneSetBlitz(int32_t seconds, int32_t incrementSeconds) {
  SetHostClock(0, seconds, incrementSeconds);
}

EXPORT void KESTRANE_CDECL KestraneSetDepth(int32_t depth) {
  HostRequest = DepthRequest(depth < 1 ? 1 : depth > 99 ? 99 : depth);
}

EXPORT void KESTRANE_CDECL KestraneSetInfinite() { HostRequest = InfiniteRequest(); }

// Every root move of the search that just ended but its best, for the next-best search the
// host asked for; a search with one root move leaves the list as it was.
static void KeepOtherRootMoves(SearchRequest* request) {
  if (RootInfo.count <= 1) return;
  int n = 0;
  for (int i = 0; i < RootInfo.count && n < SearchMovesCapacity; ++i)
    if (RootInfo.moves[i].move != RootInfo.bestMove) request->searchMoves[n++] = RootInfo.moves[i].move;
  request->searchMoves[n] = 0;
}

// The whole call is one search session: a stop, ponder hit or next-best request sent while the
// game's moves are still being replayed counts as well as one sent during the search.
EXPORT int32_t KESTRANE_CDECL KestraneAnalyse(int32_t ponder, int32_t lines) {
  // A call from inside a running search (through a callback) changes nothing.
  if (!EngineInitialised || !BeginSearchSession(ponder == 1 ? SearchPondering : SearchThinking)) return 1;
  LineSentToHost = 0;
  if (ponder == 1) {
    LastAnalysePondered = 1;
    PonderEnabled = 1;
  } else {
    if (LastAnalysePondered == 0) PonderEnabled = 0;
    LastAnalysePondered = 0;
  }
  MultiPV = lines;
  SearchRequest request = HostRequest;
  request.ponder = ponder == 1;
  request.lines = lines;
  request.searchMoves[0] = 0;
  char* cursor = PositionLine;
  const char* first = NextWord(&cursor);
  if (first && strcmp(first, "position") == 0) SetUpGamePosition(&cursor);
  PositionLine[0] = 0;  // the line is consumed, as the interpreter splits it
  for (;;) {
    SearchAndAnswer(request);
    if (!NextBestFlag.load(std::memory_order_relaxed)) break;
    KeepOtherRootMoves(&request);
    if (!TakeNextBestRequest()) break;
  }
  EndSearchSession();
  return 1;
}

EXPORT int32_t KESTRANE_CDECL KestraneStopAnalyse() { return RunCommand("stop"); }
EXPORT int32_t KESTRANE_CDECL KestranePonderingOff() { return RunCommand("ponderhit"); }

EXPORT int32_t KESTRANE_CDECL KestraneNextBest() {
  RequestNextBest();
  return 1;
}

EXPORT void KESTRANE_CDECL KestraneClearHashtable() {
  if (EngineInitialised) ClearHashTables();
}

EXPORT int32_t KESTRANE_CDECL KestraneSetParam(const char* name, const char* value) {
  char line[1200];
  CopyBounded(line, sizeof line, "setoption name ");
  AppendBounded(line, sizeof line, name);
  AppendBounded(line, sizeof line, " value ");
  AppendBounded(line, sizeof line, value);
  return ExecuteCommand(line);
}
