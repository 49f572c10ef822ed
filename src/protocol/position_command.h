// The game and the search position: "position" sets them up, "go" searches the position.
#pragma once

struct Position;

// The one search position: start-up allocates it, "position" sets it up, "go" searches it.
extern Position* EnginePosition;

// "position startpos|fen ... [moves ...]": sets up the game and the search position. Reads
// its words from *cursor (splitting the line in place); ignored while a search runs.
void PositionCommand(char** cursor);
// The same, for the caller that owns the running search session (a host's analysis request
// sets up its position inside its session).
void SetUpGamePosition(char** cursor);
// False after a refused position, until a position is accepted: there is no game to search.
bool HasGamePosition();
