// Generation of whole endgames: the tables that captures and promotions reach first, then
// the retrograde passes, the forward check with the engine's move generation, and the files.
#pragma once
#include <cstdint>

#include "tbgen/generate_retro.h"
#include "tbgen/generate_session.h"

void GenSessionInit(GenSession* session, const GenHooks* hooks, const char* outDir);
void GenSessionFree(GenSession* session);
// The table of an endgame named like "kqkr", generated with everything it needs unless the
// session has it; null with session->error set on failure.
const GenTable* GenerateEndgame(GenSession* session, const char* name);
// The tables an endgame needs, itself last, in the order GenerateEndgame makes them (a table
// after every table it reads): how many (at most capacity), -1 with a message on a bad name.
int GenPlanEndgame(const char* name, char names[][8], int capacity, char* error, int size);
// The value of a position (men in any order, colours as they stand) from a session's tables.
uint16_t GenProbe(GenSession* session, const GenPos* pos);
