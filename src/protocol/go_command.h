// "go ...": the words read into a search request, the search, and the "bestmove" line.
#pragma once
#include "search/search_request.h"

// Reads the words after "go" into *request (every field set). Words it cannot use, numbers out
// of range and limits given twice are named in info strings (SendInfoString); out-of-range
// numbers are brought into range and the last of repeated limits counts. Search moves are
// read as legal moves of the game position. A line without a limit that ends a search asks
// for an infinite search. The number of lines is left at 1 for the caller to set.
void ReadSearchRequest(char** cursor, SearchRequest* request);

// ReadSearchRequest with the lines MultiPV asks for, then the request's search session begins
// (pondering or thinking); false when a session already runs.
bool BeginGoSearch(char** cursor, SearchRequest* request);

// Reads its words from *cursor (splitting the line in place) and, when the engine is idle,
// runs the search in a session of its own.
void GoCommand(char** cursor);

// Runs one search as the request asks, inside a session the caller began, and writes the
// bestmove line. Without a game position (the last "position" was refused) it answers
// "bestmove 0000" at once.
void SearchAndAnswer(const SearchRequest& request);
