// Start-up and shutdown of the engine behind the exported functions.
#pragma once
#include <cstdint>

// The tablebase start and stop of start-up and shutdown.
#include "protocol/tablebase_options.h"

// LearningFilePath := directory + "kestrane.pl2" (no separator is added); the bare file
// name when the two do not fit.
void SetLearningFilePath(const char* directory);
// The engine's memory and start-up tables, option defaults and the start position; 1 on
// success, and on failure nothing stays allocated.
int InitEngine(int hashKb);
void ReleaseEngine();  // frees what InitEngine allocated
