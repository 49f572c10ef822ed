// The one search of the kestrane program's UCI mode: a "go" line run on the search thread,
// ended by "stop" or redirected by "ponderhit" from the command worker.
#pragma once
#include <string>

// Runs one line through the engine's interpreter (from a copy: it splits the line in place).
void RunEngineCommand(const std::string& line);
// Starts the go line on the search thread; the engine must be idle (SearchRunning false).
void StartSearch(const std::string& goLine);
// True from StartSearch until the search's bestmove line has been printed.
bool SearchRunning();
// Asks the running search to end; false when none runs. A search that has already ended and
// holds its bestmove (infinite or ponder) gives it now.
bool StopSearch();
// Tells the running search that the pondered move was played; false when none runs.
bool PonderHitSearch();
// Returns once the running search (if any) has printed its bestmove.
void AwaitBestMove();

// The bestmove line of the kestrane program, checked against the game position.
// "bestmove M [ponder P]" from the interpreter's text, with M a legal move of the game
// position (the first legal move, with an info string, when the text names none), or
// "bestmove 0000" when the position has no legal move.
std::string CheckedBestMove(const std::string& interpreterText);
