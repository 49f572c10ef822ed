#include "cli/uci_search.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/uci_moves.h"
#include "cli/uci_output.h"
#include "protocol/go_command.h"
#include "protocol/go_request.h"
#include "board/option_values.h"
#include "protocol/interpreter.h"
#include "protocol/words.h"
#include "search/search_control.h"

static std::thread SearchThread;
static std::mutex RunLock;
static std::condition_variable RunSignal;
// Guarded by RunLock: the search's life from "go" to its bestmove line, and what reached it.
static bool Running, StopSeen, PonderHitSeen;
// The running search's request; written by the worker before the search thread starts.
static SearchRequest Request;

void RunEngineCommand(const std::string& line) {
  std::vector<char> buffer(line.c_str(), line.c_str() + line.size() + 1);
  ExecuteCommand(buffer.data());
}

// An infinite or ponder search that ends by itself keeps its bestmove until "stop", or
// until "ponderhit" for a ponder search that is not also infinite.
static bool HoldsBestMove() {
  if (StopSeen) return false;
  if (Request.infinite) return true;
  return Request.ponder && !PonderHitSeen;
}

static void RunSearch() {
  TakeBestMoveText();
  SearchAndAnswer(Request);
  EndSearchSession();
  std::unique_lock<std::mutex> hold(RunLock);
  RunSignal.wait(hold, [] { return !HoldsBestMove(); });
  PrintLine(CheckedBestMove(TakeBestMoveText()));
  Running = false;
  RunSignal.notify_all();
}

// The session begins here, on the worker, before the search thread runs: a "stop" or
// "ponderhit" the worker takes next is seen by the search whatever point it has reached.
void StartSearch(const std::string& goLine) {
  if (SearchThread.joinable()) SearchThread.join();
  std::vector<char> buffer(goLine.c_str(), goLine.c_str() + goLine.size() + 1);
  char* cursor = buffer.data();
  NextWord(&cursor);  // "go"
  ReadSearchRequest(&cursor, &Request);
  Request.lines = MultiPV;
  {
    std::lock_guard<std::mutex> hold(RunLock);
    Running = true;
    StopSeen = PonderHitSeen = false;
  }
  BeginSearchSession(Request.ponder ? SearchPondering : SearchThinking);
  SearchThread = std::thread(RunSearch);
}

bool SearchRunning() {
  std::lock_guard<std::mutex> hold(RunLock);
  return Running;
}

// Passes the request to the engine and releases a held bestmove.
static bool Signal(void (*request)(), bool* seen) {
  if (!SearchRunning()) return false;
  request();
  std::lock_guard<std::mutex> hold(RunLock);
  *seen = true;
  RunSignal.notify_all();
  return true;
}

bool StopSearch() { return Signal(RequestStop, &StopSeen); }

bool PonderHitSearch() { return Signal(RequestPonderHit, &PonderHitSeen); }

void AwaitBestMove() {
  {
    std::unique_lock<std::mutex> hold(RunLock);
    RunSignal.wait(hold, [] { return !Running; });
  }
  if (SearchThread.joinable()) SearchThread.join();
}
