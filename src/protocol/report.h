// Search reports to the host: the current root move, principal-variation lines, the periodic
// node count and the final node report, through the host's callbacks; and the interpreter's
// text output, info strings among it.
#pragma once
#include <cstdint>

#include "base/types.h"
#include "kestrane.h"
#include "search/search_reports.h"

struct Position;

constexpr int ReportLineSize = 512;
constexpr int OutputLineSize = 1024;

// The interpreter's text output ("bestmove ...", "info ..."). Writers fill OutputLine and
// call SendOutputLine, which hands it to OutputSink when one is set (the kestrane program
// prints it); the library itself sets none, so the text goes nowhere.
extern char OutputLine[OutputLineSize];
typedef void (*OutputSinkFn)(const char* text);
extern OutputSinkFn OutputSink;
void SendOutputLine();
// Writes "info string " and the printf-style text into OutputLine and sends it: how the
// interpreter names a command it could not follow (fully or at all).
void SendInfoString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// What an option's handler returns when it refused the value and said why in an info string.
constexpr int OptionRefusedAndSaid = -1;

extern int32_t DebugSwitch;  // "debug on" / "debug off": the interpreter sets it, reports read it

// The search's reports formatted for the host: its callbacks and the interpreter's output.
// Start-up installs them as the search's Reports.
extern const SearchReports InterpreterReports;

// max(depth, the plies of the current line below the root), at most 99.
int SelectiveDepth(const Position* pos, int depth);
// The score the host receives: mates as +-(32767 - plies), other scores unchanged.
int HostScore(int score);
// "mate 3 ", "mate -0 ", "mate 250 lowerbound ", "cp 31 "; returns the length written.
int FormatScore(char* buffer, int size, int score);
// Nodes per second from a node total and milliseconds, in single precision; 0 for no time.
int32_t NodesPerSecond(uint64_t nodes, int32_t ms);

// The rank (1-based) of the line last handed to ReportLine; 1 outside the multi-line mode.
extern int32_t ReportedLineRank;
// Set when a line reached the host's ReportLine callback; cleared by each analysis.
extern int32_t LineSentToHost;

// The host's callback table, copied at KestraneInit, and the calls into it.
extern KestraneCallbacks HostCallbacks;

// Calls of the host's callbacks; a slot the host left null is skipped.
void HostReportNodes(uint64_t nodes, int32_t tbHits);
void HostReportDepth(int32_t depth, int32_t selDepth);
void HostReportCurrentMove(const char* move, int32_t number, int32_t count);
void HostReportLine(const char* line, int32_t score);
