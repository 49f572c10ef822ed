/*
 * Formats and sends what the engine says while it searches. Text lines are built in the shared
 * OutputLine and passed to OutputSink. The Host* wrappers forward nodes, depth, current move and
 * lines to whichever HostCallbacks are set. The static senders at the end are bound into
 * InterpreterReports, through which the search calls them. They keep the last depth and the
 * periodic-report tick in file state across searches.
 */
#include "protocol/report.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "board/notation.h"
#include "base/engine_values.h"
#include "board/position.h"
#include "platform/platform.h"
#include "protocol/words.h"
#include "search/search.h"
#include "search/threads/search_threads.h"
#include "search/time_control.h"
#include "search/trans_table.h"

char OutputLine[OutputLineSize];
OutputSinkFn OutputSink;
int32_t DebugSwitch;

// Without a sink the line is built but dropped.
void SendOutputLine() {
  if (OutputSink) OutputSink(OutputLine);
}

void SendInfoString(const char* format, ...) {
  constexpr int PrefixLength = 12;
  CopyBounded(OutputLine, OutputLineSize, "info string ");
  va_list args;
  va_start(args, format);
  // The text starts after the 12-character prefix and stops one byte short, leaving room for the
  // newline appended below.
  vsnprintf(OutputLine + PrefixLength, OutputLineSize - PrefixLength - 1, format, args);
  va_end(args);
  AppendBounded(OutputLine, OutputLineSize, "\n");
  SendOutputLine();
}

// SendLine stores the rank of the line it sent last here, and sets LineSentToHost once any line
// has gone to the host.
int32_t ReportedLineRank = 1;
int32_t LineSentToHost;

// Kept across searches, so the first root-move report of a later search at the same depth
// sends no depth.
static int LastDepthSent = -1, LastSelDepthSent = -1;
static uint32_t LastPeriodicReport;

KestraneCallbacks HostCallbacks;

void HostReportNodes(uint64_t nodes, int32_t tbHits) {
  // The 64-bit count goes as low and high halves: 5,000,000,000 nodes arrive as 705032704 and 1.
  if (HostCallbacks.reportNodes) HostCallbacks.reportNodes(uint32_t(nodes), uint32_t(nodes >> 32), tbHits);
}

void HostReportDepth(int32_t depth, int32_t selDepth) {
  if (HostCallbacks.reportDepth) HostCallbacks.reportDepth(depth, selDepth);
}

void HostReportCurrentMove(const char* move, int32_t number, int32_t count) {
  if (HostCallbacks.reportCurrentMove) HostCallbacks.reportCurrentMove(move, number, count);
}

void HostReportLine(const char* line, int32_t score) {
  if (HostCallbacks.reportLine) HostCallbacks.reportLine(line, score);
}

// Appends to a bounded line; text that does not fit is cut.
struct LineBuffer {
  char text[ReportLineSize];
  int length;
};

static void Append(LineBuffer* line, const char* format, ...) __attribute__((format(printf, 2, 3)));
static void Append(LineBuffer* line, const char* format, ...) {
  int room = ReportLineSize - line->length;
  if (room <= 1) return;
  va_list args;
  va_start(args, format);
  int n = vsnprintf(line->text + line->length, size_t(room), format, args);
  va_end(args);
  // vsnprintf returns the full length it wanted. When that does not fit, only room - 1 characters
  // were written, so length stays below ReportLineSize and the text stays terminated.
  if (n > 0) line->length += n < room ? n : room - 1;
}

int SelectiveDepth(const Position* pos, int depth) {
  int plies = 0;
  while (plies < 99 && pos->plies[plies + 1].move != 0) plies++;
  return depth > plies ? depth : plies;
}

int HostScore(int score) {
  // Scores past the mate threshold move 2767 further from zero for the host; all others pass
  // unchanged.
  if (score > MateThreshold) return score + 2767;
  if (score < -MateThreshold) return score - 2767;
  return score;
}

int FormatScore(char* buffer, int size, int score) {
  int n;
  if (score > MateThreshold) {
    // A score of 29999 gives (30001 - 29999) / 2 = 1, "mate 1"; -29998 gives (-29998 + 30000) / 2
    // = 1, "mate -1". From 145 moves on a bound word follows, and each form ends in a space for
    // the next field.
    int moves = (30001 - score) / 2;
    n = snprintf(buffer, size_t(size), "mate %d %s", moves, moves >= 145 ? "lowerbound " : "");
  } else if (score < -MateThreshold) {
    int moves = (score + 30000) / 2;
    n = snprintf(buffer, size_t(size), "mate -%d %s", moves, moves >= 145 ? "upperbound " : "");
  } else {
    n = snprintf(buffer, size_t(size), "cp %d ", score);
  }
  return n < size ? n : size - 1;
}

int32_t NodesPerSecond(uint64_t nodes, int32_t ms) {
  if (ms <= 0) return 0;
  // 3,000,000 nodes in 1500 ms give 2,000,000. Rates at or past the int32 range are capped.
  float rate = float(nodes) * 1000.0f / float(ms);
  return rate >= 2147483647.0f ? INT32_MAX : int32_t(rate);
}

static int32_t SinceStart(uint32_t startTick) {
  // Unsigned subtraction keeps the difference right across a wrap of the tick counter.
  uint32_t t = TickCount() - startTick;
  return t > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(t);
}

static void SendRootMove(const Position* pos, int depth, int number, int count, Move move) {
  // Root moves are reported only from depth 8 on and not for a silent position. The depth goes out
  // only when both depth and selective depth changed since the last report.
  if (depth < 8 || pos->silent) return;
  char text[16] = "";
  MoveToText(text, move);
  HostReportCurrentMove(text[0] == ' ' ? text + 1 : text, number, count);
  int selDepth = SelectiveDepth(pos, depth);
  if (depth != LastDepthSent && selDepth != LastSelDepthSent) {
    LastDepthSent = depth;
    LastSelDepthSent = selDepth;
    HostReportDepth(depth, selDepth);
  }
}

static void SendLine(Position* pos, int rank, int depth, int elapsed, int score, int bound, const char* variation) {
  LineBuffer line{};
  if (MultiPV == 1) Append(&line, "info ");
  int selDepth = SelectiveDepth(pos, depth);
  Append(&line, "depth %d seldepth %d time %d score ", depth, selDepth, elapsed);
  HostReportDepth(depth, selDepth);
  char scoreText[48];
  FormatScore(scoreText, sizeof scoreText, score);
  Append(&line, "%s", scoreText);
  if (bound == BoundUpper) Append(&line, "upperbound ");
  if (bound == BoundLower) Append(&line, "lowerbound ");
  const uint64_t nodes = SearchNodeCount(pos);
  if (nodes > 0) {
    Append(&line, "nodes %" PRIu64 " ", nodes);
    HostReportNodes(nodes, SearchTablebaseHits(pos));
    if (elapsed > 0) Append(&line, "nps %d ", int(NodesPerSecond(nodes, elapsed)));
  }
  Append(&line, "hashfull %d ", HashfullPermill());
  Append(&line, "pv%s", variation);
  ReportedLineRank = rank;
  HostReportLine(line.text, HostScore(score));
  LineSentToHost = 1;
}

static void SendSearchEnd(Position* pos, uint32_t startTick, int cpuLoad) {
  LineBuffer line{};
  Append(&line, "info ");
  const uint64_t nodes = SearchNodeCount(pos);
  const int32_t hits = SearchTablebaseHits(pos);
  int32_t ms = SinceStart(startTick);
  if (ms > 0) {
    Append(&line, "nps %d ", int(NodesPerSecond(nodes, ms)));
    if (cpuLoad > 0 && cpuLoad <= 1000) Append(&line, "cpuload %d ", cpuLoad);
  }
  if (nodes > 0) {
    HostReportNodes(nodes, hits);
    Append(&line, "nodes %" PRIu64 " ", nodes);
  }
  Append(&line, "hashfull %d ", HashfullPermill());
  if (hits > 0) Append(&line, "tbhits %d ", int(hits));
  // The search summary goes to the output sink as a text line, not to the host's reportLine.
  CopyBounded(OutputLine, OutputLineSize, line.text);
  AppendBounded(OutputLine, OutputLineSize, "\n");
  SendOutputLine();
  // With "debug on": the share of the search's time that went into tablebase probes.
  if (DebugSwitch && hits > 0)
    SendInfoString("tablebase probes: %d hits, %d ms of %d ms", int(hits), int(TablebaseTime), int(ms));
}

static void SendPeriodicNodes(Position* pos) {
  uint32_t now = TickCount();
  // Nothing goes out in the first 2000 ms of the search or within 1500 ms of the last periodic
  // report. The tick is kept across searches.
  if (ElapsedMs() < 2000 || now - LastPeriodicReport <= 1500) return;
  LastPeriodicReport = now;
  HostReportNodes(SearchNodeCount(pos), SearchTablebaseHits(pos));
}

// Only the kestrane program prints it: the library sets no output sink.
static void SendRootTablebase(const char* text) { SendInfoString("tablebase: %s", text); }

static void SendNotice(const char* text) { SendInfoString("%s", text); }

const SearchReports InterpreterReports = {SendRootMove,      SendLine,          SendSearchEnd,
                                          SendPeriodicNodes, SendRootTablebase, SendNotice};
