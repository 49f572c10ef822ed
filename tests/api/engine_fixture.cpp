/*
 * Starts the engine once per test process in a temporary directory, with only the line callback
 * filled. That callback records each line and score the host would get, along with the highest
 * SearchMode seen.
 */
#include "api/engine_fixture.h"

#include <cstring>
#include <unistd.h>

#include "search/search_control.h"
#include "support/temp_dir.h"

HostRecord Received;

static void RecordLine(const char* line, int32_t score) {
  Received.lines.push_back(line);
  Received.scores.push_back(score);
  int32_t mode = SearchMode.load();
  if (mode > Received.maxSearchModeSeen) Received.maxSearchModeSeen = mode;
  // Runs after the push, so a test hook already sees the current line counted.
  if (Received.onLine) Received.onLine(line);
}

const KestraneCallbacks RecordingCallbacks = {nullptr, nullptr, nullptr, nullptr, RecordLine, nullptr, nullptr};

// The engine's directory for the whole test run, removed with its files when the run ends.
const std::string& EngineDirectory() {
  static const TempDirectory made("kestrane-test");
  static const std::string directory = (made.path.empty() ? "/tmp" : made.path) + "/";
  return directory;
}

void EnsureEngine() {
  // The static runs KestraneInit on the first call only; every call repeats the checks.
  static int32_t result = KestraneInit(TestHashKb, &RecordingCallbacks, EngineDirectory().c_str(), 0);
  ASSERT_EQ(result, TestHashKb);
  ASSERT_EQ(EngineInitialised, 1);
}
