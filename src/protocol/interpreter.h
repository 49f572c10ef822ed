// The command interpreter: one text line per request, split in place and executed; the
// commands that set the engine up ("setoption" and the small ones) are here, "position" in
// protocol/position_command and "go" in protocol/go_command.
#pragma once
#include <cstdint>

#include "base/types.h"
#include "protocol/position_command.h"
#include "protocol/report.h"

// Executes one command line; the line is consumed (its blanks become zero bytes).
// 0 when the line is empty or does not start with a command word, otherwise 1.
int ExecuteCommand(char* line);

// "setoption name N value V": the option table applies it; ignored while a search runs.
// Reads its words from *cursor (splitting the line in place).
void SetOptionCommand(char** cursor);
