/*
 * Defines the state kept between calls; the host's search request starts at depth 3.
 */
#include "api/engine_state.h"

ThreadClock EngineThreadClock;
char PositionLine[PositionLineSize];
SearchRequest HostRequest = DepthRequest(3);
int32_t LastAnalysePondered = 1;
int32_t EngineInitialised;
