#include "cli/uci_search.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "board/game.h"
#include "board/notation.h"
#include "cli/uci_output.h"
#include "protocol/go_command.h"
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
  {
    std::lock_guard<std::mutex> hold(RunLock);
    Running = true;
    StopSeen = PonderHitSeen = false;
  }
  BeginGoSearch(&cursor, &Request);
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

std::string CheckedBestMove(const std::string& interpreterText) {
  const std::string prefix = "bestmove ";
  if (!HasGamePosition()) return prefix + "0000";
  std::string words =
      interpreterText.compare(0, prefix.size(), prefix) == 0 ? interpreterText.substr(prefix.size()) : "";
  std::string best = words.substr(0, words.find(' '));
  if (!best.empty() && ParseLegalGameMove(best.c_str())) return prefix + words;
  Move legal[1];
  if (ListLegalGameMoves(legal, 1) == 0) return prefix + "0000";
  char text[16];
  MoveToText(text, legal[0]);
  PrintInfoString("the search named no legal move; playing the first legal one");
  return prefix + (text + 1);
}
