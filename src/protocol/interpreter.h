// The command interpreter: one text line per request, split in place and executed; the
// commands that set the engine up ("position", "setoption" and the small ones) are here, "go"
// in protocol/go_command.
#pragma once
#include <cstdint>

#include "base/types.h"
#include "protocol/report.h"

struct Position;

// The one search position: start-up allocates it, "position" sets it up, "go" searches it.
extern Position* EnginePosition;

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
