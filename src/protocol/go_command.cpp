/*
 * Reads the words of a "go" command into a SearchRequest, runs the root search on the engine
 * position and answers with one bestmove line. Each keyword's index in GoKeywords is its GoKeyword
 * value, which also picks its NumberRule and its bit in the seen mask. Numbers are parsed, clamped
 * to their rule's range and stored, with an info string for every word that is dropped or changed.
 * GoCommand begins a search session, searches, answers and ends the session, in that order.
 */
#include "protocol/go_command.h"

#include <cstring>

#include "board/game.h"
#include "board/notation.h"
#include "base/engine_values.h"
#include "protocol/report.h"
#include "protocol/position_command.h"
#include "protocol/words.h"
#include "search/root/root_search.h"
#include "search/search_control.h"

// The order must match GoKeywords and NumberRules, which are indexed by these values. KeyNone is
// both the count and the "not a keyword" result.
enum GoKeyword {
  KeyPonder,
  KeyInfinite,
  KeyWTime,
  KeyBTime,
  KeyWInc,
  KeyBInc,
  KeyMovesToGo,
  KeyDepth,
  KeyMoveTime,
  KeyNodes,
  KeyMate,
  KeySearchMoves,
  KeyNone
};

static const char* const GoKeywords[KeyNone] = {"ponder",    "infinite", "wtime",    "btime", "winc", "binc",
                                                "movestogo", "depth",    "movetime", "nodes", "mate", "searchmoves"};

// The range each number is brought into, and the limit bit it sets (0 for none).
struct NumberRule {
  int64_t low, high;
  uint32_t limit;
};
// Clocks and times up to about 24 days; nodes up to 2^50.
constexpr int64_t MaxMilliseconds = INT32_MAX;
// The rows for ponder, infinite and searchmoves are never read, since those keywords take no
// number. Capping times at INT32_MAX keeps the int32_t stores in StoreNumber in range, while nodes
// may reach 2^50.
static const NumberRule NumberRules[KeyNone] = {
    {0, 0, 0},
    {0, 0, 0},
    {0, MaxMilliseconds, LimitWhiteTime},
    {0, MaxMilliseconds, LimitBlackTime},
    {0, MaxMilliseconds, 0},
    {0, MaxMilliseconds, 0},
    {1, 100000, LimitMovesToGo},
    {1, 99, LimitDepth},
    {1, MaxMilliseconds, LimitMoveTime},
    {1, int64_t(1) << 50, LimitNodes},
    {1, 500, LimitMate},
    {0, 0, 0},
};

// Matching is exact and case-sensitive, so "Depth" is unknown.
static GoKeyword FindKeyword(const char* word) {
  for (int k = 0; k < KeyNone; ++k)
    if (strcmp(word, GoKeywords[k]) == 0) return GoKeyword(k);
  return KeyNone;
}

// A repeated move is dropped, and moves beyond SearchMovesCapacity are dropped without a message.
// The list is zero-terminated after each add.
static void AddSearchMove(SearchRequest* request, const char* word, int* count) {
  Move move = ParseLegalGameMove(word);
  if (!move) {
    SendInfoString("go: searchmoves '%.40s' is not a legal move", word);
    return;
  }
  for (int i = 0; i < *count; ++i)
    if (request->searchMoves[i] == move) return;
  if (*count < SearchMovesCapacity) {
    request->searchMoves[(*count)++] = move;
    request->searchMoves[*count] = 0;
  }
}

constexpr int64_t SaturatedNumber = 1000000000000000000;

enum NumberForm { NumberWhole, NumberWithFraction, NoNumber };

// The number after a keyword: a decimal integer with an optional sign, read whole (64 bits,
// saturating). A fraction ("4883.8", as some GUIs send clocks) is cut off.
static NumberForm ReadNumber(const char* word, int64_t* value) {
  int negative = *word == '-';
  if (*word == '-' || *word == '+') ++word;
  if (*word < '0' || *word > '9') return NoNumber;
  int64_t n = 0;
  for (; *word >= '0' && *word <= '9'; ++word)
    if (n < SaturatedNumber / 10) n = n * 10 + (*word - '0');  // longer numbers stay out of every range
  NumberForm form = NumberWhole;
  if (*word == '.') {
    form = NumberWithFraction;
    for (++word; *word >= '0' && *word <= '9'; ++word) {}
  }
  // Anything after the digits, as in "300ms" or "1e5", makes the word no number.
  if (*word) return NoNumber;
  *value = negative ? -n : n;
  return form;
}

static void StoreNumber(SearchRequest* request, GoKeyword key, int64_t n) {
  switch (key) {
    case KeyWTime: request->time[0] = int32_t(n); break;
    case KeyBTime: request->time[1] = int32_t(n); break;
    case KeyWInc: request->increment[0] = int32_t(n); break;
    case KeyBInc: request->increment[1] = int32_t(n); break;
    case KeyMovesToGo: request->movesToGo = int32_t(n); break;
    case KeyDepth: request->depth = int32_t(n); break;
    case KeyMoveTime: request->moveTime = int32_t(n); break;
    case KeyNodes: request->nodes = n; break;
    // Only KeyMate reaches the default, because the other keywords without a case never call this.
    default: request->mate = int32_t(n); break;
  }
}

// seen has one bit per keyword index (12 keywords), so a repeated keyword can be reported while
// its last value still counts.
void ReadSearchRequest(char** cursor, SearchRequest* request) {
  *request = SearchRequest{};
  request->lines = 1;
  uint32_t seen = 0;
  bool searchMoves = false;
  int moveCount = 0;
  while (const char* word = NextWord(cursor)) {
    GoKeyword key = FindKeyword(word);
    if (key == KeyPonder) {
      request->ponder = true;
    } else if (key == KeyInfinite) {
      request->infinite = true;
    } else if (key == KeySearchMoves) {
      searchMoves = true;
    } else if (key == KeyNone) {
      // After "searchmoves", every non-keyword word is read as a move, even after later keywords.
      // In "searchmoves e2e4 depth 6 d2d4", both legal moves are kept and depth is 6.
      if (searchMoves) AddSearchMove(request, word, &moveCount);
      else SendInfoString("go: unknown word '%.40s' ignored", word);
    } else {
      const char* text = NextWord(cursor);
      int64_t n = 0;
      if (!text) {
        SendInfoString("go: '%s' needs a number", GoKeywords[key]);
        break;  // the words read so far count
      }
      const NumberRule& rule = NumberRules[key];
      // An unreadable number takes the least value, so a clock that cannot be read never
      // makes the search wait for a stop.
      NumberForm form = ReadNumber(text, &n);
      if (form == NoNumber) {
        SendInfoString("go: '%s' needs a number, not '%.40s'; %lld is used", GoKeywords[key], text,
                       (long long)rule.low);
        // An unreadable wtime becomes 0, and an unreadable depth becomes 1, the low end of each
        // rule.
        n = rule.low;
      } else if (form == NumberWithFraction) {
        SendInfoString("go: %s %.24s is not a whole number; %lld is used", GoKeywords[key], text, (long long)n);
      }
      // For example, "depth 150" becomes 99 and "wtime -30" becomes 0.
      if (n < rule.low || n > rule.high) {
        int64_t kept = n < rule.low ? rule.low : rule.high;
        SendInfoString("go: %s %.24s is out of range; %lld is used", GoKeywords[key], text, (long long)kept);
        n = kept;
      }
      if (seen & (1u << key)) SendInfoString("go: '%s' given twice; the last value counts", GoKeywords[key]);
      seen |= 1u << key;
      // Only keywords whose rule has a limit bit set one; winc and binc just store their value.
      request->given |= rule.limit;
      StoreNumber(request, key, n);
    }
  }
  if (searchMoves && moveCount == 0 && !request->searchMoves[0])
    SendInfoString("go: no legal move among searchmoves; every move is searched");
  if (HasLimit(*request, LimitMovesToGo) && !HasLimit(*request, LimitWhiteTime | LimitBlackTime))
    SendInfoString("go: movestogo without a clock is ignored");
  // A "go" with neither infinite nor any EndingLimits bit, such as a bare "go", is made infinite
  // and runs until stopped.
  if (!request->infinite && !(request->given & EndingLimits)) request->infinite = true;
}

static void WriteBestMove(Move best, Move ponderMove) {
  char bestText[16], ponderText[16] = "";
  MoveToText(bestText, best);
  // ponderText stays empty without a ponder move, so the host line below then holds the best move
  // alone.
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
  if (!LineSentToHost) {
    char line[40];
    CopyBounded(line, sizeof line, bestText);
    AppendBounded(line, sizeof line, ponderText);
    // When the joined text is not empty, its first character is skipped.
    HostReportLine(line[0] ? line + 1 : line, 0);
  }
}

void SearchAndAnswer(const SearchRequest& request) {
  Move best = 0, ponderMove = 0;
  // A bestmove line is written in every case, with move 0 when there is no position or no legal
  // move, so each "go" gets one answer.
  if (!HasGamePosition()) {
    SendInfoString("go: no position is set up (the last one was refused); no move");
  } else {
    best = SearchRoot(EnginePosition, request, &ponderMove);
    if (!best) SendInfoString("go: the position has no legal move");
  }
  WriteBestMove(best, ponderMove);
}

bool BeginGoSearch(char** cursor, SearchRequest* request) {
  ReadSearchRequest(cursor, request);
  // This replaces the lines value of 1 set by ReadSearchRequest with MultiPV.
  request->lines = MultiPV;
  return BeginSearchSession(request->ponder ? SearchPondering : SearchThinking);
}

void GoCommand(char** cursor) {
  // A "go" during a running session, or before any engine position exists, is ignored with no
  // answer.
  if (SearchSessionRunning() || EnginePosition == nullptr) return;
  SearchRequest request;
  // When no session could begin, nothing is searched or answered, so EndSearchSession is reached
  // only after a session began.
  if (!BeginGoSearch(cursor, &request)) return;
  SearchAndAnswer(request);
  EndSearchSession();
}
