#include "protocol/go_command.h"

#include "board/game.h"
#include "board/move_text.h"
#include "board/option_values.h"
#include "protocol/go_request.h"
#include "protocol/host_callbacks.h"
#include "protocol/interpreter.h"
#include "protocol/position_command.h"
#include "protocol/report.h"
#include "protocol/words.h"
#include "search/root/root_search.h"
#include "search/search_control.h"

static void WriteBestMove(Move best, Move ponderMove) {
  char bestText[16], ponderText[16] = "";
  MoveToText(bestText, best);
  if (ponderMove) MoveToText(ponderText, ponderMove);
  CopyBounded(OutputLine, OutputLineSize, "bestmove");
  AppendBounded(OutputLine, OutputLineSize, bestText);
  if (ponderMove) {
    AppendBounded(OutputLine, OutputLineSize, " ponder");
    AppendBounded(OutputLine, OutputLineSize, ponderText);
  }
  AppendBounded(OutputLine, OutputLineSize, "\n");
  SendOutputLine();

  // The host hears of the best move only through ReportLine: make sure it does.
  if (!LineSentFlag) {
    char line[40];
    CopyBounded(line, sizeof line, bestText);
    AppendBounded(line, sizeof line, ponderText);
    HostReportLine(line[0] ? line + 1 : line, 0);
  }
}

void SearchAndAnswer(const SearchRequest& request) {
  Move best = 0, ponderMove = 0;
  if (!GamePositionSet()) {
    SendInfoString("go: no position is set up (the last one was refused); no move");
  } else {
    best = SearchRoot(EnginePosition, request, &ponderMove);
    if (!best) SendInfoString("go: the position has no legal move");
  }
  WriteBestMove(best, ponderMove);
}

void GoCommand(char** cursor) {
  if (SearchSessionRunning() || EnginePosition == nullptr) return;
  SearchRequest request;
  ReadSearchRequest(cursor, &request);
  request.lines = MultiPV;
  if (!BeginSearchSession(request.ponder ? SearchPondering : SearchThinking)) return;
  SearchAndAnswer(request);
  EndSearchSession();
}
