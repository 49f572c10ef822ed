// The words of a "go" line read into a search request.
#pragma once
#include "search/search_request.h"

// Reads the words after "go" into *request (every field set). Words it cannot use, numbers out
// of range and limits given twice are named in info strings (SendInfoString); out-of-range
// numbers are brought into range and the last of repeated limits counts. Search moves are
// read as legal moves of the game position. A line without a limit that ends a search asks
// for an infinite search. The number of lines is left at 1 for the caller to set.
void ReadSearchRequest(char** cursor, SearchRequest* request);
