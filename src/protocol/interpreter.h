// The command interpreter: one text line per request, split in place and executed; the
// commands that set the engine up ("position", "setoption" and the small ones) are here, "go"
// in protocol/go_command.
#pragma once
#include <cstdint>

#include "base/types.h"

struct Position;

constexpr int OutputLineSize = 1024;

// The one search position: start-up allocates it, "position" sets it up, "go" searches it.
extern Position* EnginePosition;

// The interpreter's text output ("bestmove ...", "info ..."). Writers fill OutputLine and
// call SendOutputLine, which hands it to OutputSink when one is set (the kestrane program
// prints it); the library itself sets none, so the text goes nowhere.
extern char OutputLine[OutputLineSize];
typedef void (*OutputSinkFn)(const char* text);
extern OutputSinkFn OutputSink;
void SendOutputLine();
// Writes "info string " and the printf-style text into OutputLine and sends it: how the
// interpreter names a command it could not follow (fully or at all).
void SendInfoString(const char* format, ...) __attribute__((format(printf, 1, 2)));

extern int32_t DebugSwitch;  // "debug on" / "debug off"

// Executes one command line; the line is consumed (its blanks become zero bytes).
// 0 when the line is empty or does not start with a command word, otherwise 1.
int ExecuteCommand(char* line);

// "setoption name N value V": the option table applies it; ignored while a search runs.
// Reads its words from *cursor (splitting the line in place).
void SetOptionCommand(char** cursor);

// "position startpos|fen ... [moves ...]": sets up the game and the search position. Reads
// its words from *cursor (splitting the line in place); ignored while a search runs.
void PositionCommand(char** cursor);
// The same, for the caller that owns the running search session (a host's analysis request
// sets up its position inside its session).
void SetUpGamePosition(char** cursor);
// False after a refused position, until a position is accepted: there is no game to search.
bool HasGamePosition();
