// "go ...": reads the request, searches and writes "bestmove".
#pragma once
#include "search/search_request.h"

// Reads its words from *cursor (splitting the line in place) and, when the engine is idle,
// runs the search in a session of its own.
void GoCommand(char** cursor);

// Runs one search as the request asks, inside a session the caller began, and writes the
// bestmove line. Without a game position (the last "position" was refused) it answers
// "bestmove 0000" at once.
void SearchAndAnswer(const SearchRequest& request);
