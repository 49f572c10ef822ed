// State kept by the exported functions between calls.
#pragma once
#include <cstdint>
#include "search/search_request.h"

constexpr int PositionLineSize = 5000;

extern char PositionLine[PositionLineSize];  // the "position" command of the next search
extern SearchRequest HostRequest;            // the limits the time functions set for the next search
extern int32_t LastAnalysePondered;          // the previous KestraneAnalyse pondered
extern int32_t EngineInitialised;            // a KestraneInit succeeded and no quit since
