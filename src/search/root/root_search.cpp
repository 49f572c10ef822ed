#include "search/root/root_search.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/game.h"
#include "board/make_move.h"
#include "base/engine_values.h"
#include "board/piece_values.h"
#include "eval/evaluate.h"
#include "eval/prepare_root.h"
#include "eval/eval_tables.h"
#include "platform/platform.h"
#include "search/learning/position_learning.h"
#include "search/move_picker.h"
#include "search/search_params.h"
#include "search/search_reports.h"
#include "search/node_patterns.h"
#include "search/root/root_moves.h"
#include "search/tablebase_search.h"
#include "search/search.h"
#include "search/search_control.h"
#include "search/threads/search_threads.h"
#include "search/threads/split_points.h"
#include "search/time_control.h"
#include "search/hash_tables.h"
#include "search/trans_table.h"

// The time events of one iteration.
struct Iteration {
  int depth;
  int previous;  // root score of the previous iteration
  int events;    // fail highs, fail lows and new best moves that bought time (0..2)
  Move bestAtStart;
};

int MaxPlyForDepth(int depth) {
  int limit;
  switch (Selectivity) {
    case -1: limit = depth; break;
    case -2: limit = 2 * depth; break;
    case -3: limit = depth * 3 / 2; break;
    default: limit = depth + std::max(Selectivity, 0); break;
  }
  return std::min(limit, 99);
}

static bool Thinking() { return SearchMode.load(std::memory_order_relaxed) == SearchThinking; }
static void StopNow() { StopFlag.store(1, std::memory_order_relaxed); }

// The time the easy-move rule took away goes back when the root turns out not to be easy.
static void GiveBackBonus() {
  GiveBackTime(RootInfo.pendingBonus);
  RootInfo.pendingBonus = 0;
}

static void RecomputeHardLimit(int depth, int change) {
  if (InClockMode() && depth >= TroubleMinDepth) SetHardLimitAfterChange(change);
}

// The clock checks made between root moves and between iterations.
static bool PastTarget() {
  int64_t t = ElapsedMs();
  return t >= RootTime.hardLimit || (NoTroubleFlag && t >= int64_t(RootTime.target) + RootTime.extra);
}

// Between root moves: false when the search is to end, stopped or (thinking) past its time.
static bool RootMayGoOn(Position* pos) {
  if (SearchStopped(pos)) return false;
  if (Thinking() && PastTarget()) {
    StopNow();
    return false;
  }
  return true;
}

static void ClearSearchTables(Position* pos) {
  memset(pos->history, 0, sizeof pos->history);
  memset(pos->killers, 0, sizeof pos->killers);
  pos->search.nullDepth = pos->search.singularDepth = pos->search.verifyDepth = pos->search.multiCutDepth = 0;
  AdvanceTransGeneration();
  if (!KeepHashMain) ClearHashTables();
  ClearSavedPv();
}

// A clock search reads the learning file for at most a quarter of its first budget.
static int32_t LearningLoadDeadline() {
  if (InClockMode() || RootTime.mode == TimeFixedMove) return std::max(RootTime.target / 4, 1);
  return INT32_MAX;
}

static PlyState* SetUpSearch(Position* pos, const SearchRequest& request) {
  RootInfo.pondering = SearchMode.load(std::memory_order_relaxed) == SearchPondering;
  StartSearchClock();
  SetSearchLimits(request, GameHistory[GameLength].side);
  ClearSearchTables(pos);

  pos->nodeCount = 0;
  pos->search.tablebaseHits = 0;
  TablebaseTime = 0;
  HashfullCount.store(0, std::memory_order_relaxed);
  HelperHashfullCount.store(0, std::memory_order_relaxed);
  pos->search.nextPollPoint = std::min<uint64_t>(PollInterval, 1000);
  NoTroubleFlag = 1;
  TablebaseDepthCut = TablebaseDepthCutStart;

  PlyState* root = PrepareRoot(pos, &GameHistory[GameLength]);
  ReportRootNode = root;
  TablebasePieceLimit = RootTablebasePieceLimit(root);
  StartSyzygySearch();

  SetDrawContempt(root->side);
  RepetitionShift = IsEndgameLike(PhaseCode) ? 2 : 1;
  MapGenerationSignatures(TableSignatureSearch);
  RootBalance = root->material[White] - root->material[Black];

  if (InClockMode()) AllocateTime();
  int loaded = PositionLearning ? LoadLearning(pos, root, LearningLoadDeadline()) : 0;
  BeginLearningSearch(loaded);
  if (PositionLearning) BeginLearnedEntries(RootTime.analysis);

  ResetRunningBounds(pos);
  RootInfo.score = Evaluate(pos, root, -MateScore, MateScore, 0);
  WidenRunningBounds(pos);

  BuildRootMoves(pos, root, &RootInfo);
  RootInfo.singleMove = RootInfo.count == 1;
  SpanZeroInRunningBounds(pos);
  RootInfo.restricted = request.searchMoves[0] != 0;
  if (RootInfo.restricted) RestrictRootMoves(&RootInfo, request.searchMoves);
  RootInfo.lines = std::max(request.lines, 1);
  if (RootInfo.lines > 1) StartLineTable(&Lines, &RootInfo);

  RootInfo.bestMove = 0;
  RootInfo.pendingBonus = 0;
  RootInfo.firstMoveTrouble = 0;
  RootInfo.easyMoves = 0;
  RootInfo.firstMoveNodes = 0;
  RootInfo.completedDepth = 0;
  if (loaded) RootInfo.bestMove = LearnedRootMove();
  return root;
}

// Drawn or finished roots are not searched.
static bool RootIsOver(const Position* pos, const PlyState* root) {
  if (RootInfo.count == 0 || ReversiblePlies(pos, root) >= 100) return true;
  int white = root->material[White], black = root->material[Black];
  return (white == 0 && black == 0) || (white == 0 && black == 325) || (black == 0 && white == 325);
}

void SetIterationLimits(Position* pos, int depth) {
  pos->search.rootDepth = depth;
  pos->search.maxSearchPly = MaxPlyForDepth(depth);
  for (int ply = 1; ply < MaxPly; ++ply) pos->plies[ply].move = 0;
  pos->search.singularPlyLimit = depth;
  pos->search.nullMaterialPlyLimit = NullMaterialLimitEnabled ? depth / 3 : 0;
  pos->search.nullReductionThreshold = IsEndgameLike(PhaseCode) ? 5 : 4;
}

// "go mate N": an exact mate in N moves or fewer proves what was asked.
static void StopAtProvenMate(int score, int bound) {
  if (RootTime.mateMoves > 0 && bound == BoundExact && score > MateThreshold &&
      (MateScore + 1 - score) / 2 <= RootTime.mateMoves)
    StopNow();
}

// A line for the best move so far; every such report also feeds the learning record.
static void ReportBestLine(Position* pos, int depth, int moveNumber, int elapsed, int score, int bound) {
  if (PositionLearning && depth != 0 && bound != BoundUpper) NoteLearningLine(RootInfo.bestMove, score, depth, 2);
  ReportLine(pos, RootInfo.bestMove, 1, depth, moveNumber, elapsed, score, bound);
  StopAtProvenMate(score, bound);
}

// -Search of the position after the root move, with the window (alpha, beta) of the root.
static int SearchRootMove(Position* pos, PlyState* root, Move move, int alpha, int beta, int depth) {
  root->move = move;
  PlyState* child = MakeMove(pos, root);
  if (!child) return -MateScore;
  int score = -Search(pos, child, -beta, -alpha, depth, NullMoveSwitch, 0);
  UnmakeMove(pos, root);
  return score;
}

// The first root move of an iteration in an aspiration window around the last score, widened
// step by step on a fail high or low.
static bool SearchRootFirstMove(Position* pos, PlyState* root, Iteration* it) {
  const int d = it->depth, score = RootInfo.score;
  const bool clock = InClockMode();
  bool mate = score > MateThreshold || score < -MateThreshold;
  int lower = (mate || score <= -MateThreshold) ? -MateScore : score - AspirationWindow;
  int upper = (mate || score >= MateThreshold) ? MateScore : score + AspirationWindow;

  Move move = RootInfo.moves[0].move;
  RootInfo.searchingFirstMove = 1;
  ReportRootMove(pos, d, 1, RootInfo.count, move);
  uint64_t before = pos->nodeCount;
  int s = SearchRootMove(pos, root, move, lower, upper, d - 1);
  if (SearchStopped(pos)) return false;
  NoteFirstMoveResult(d, s, lower, upper);
  RootInfo.bestMove = move;
  if (s >= upper) {
    if (clock) {
      AddExtraTime(ElapsedMs() / 2);
      it->events = 1;
    }
    ReportBestLine(pos, d, 1, ElapsedMs(), s, BoundLower);
    int high = std::min(s + AspirationStep, MateScore);
    int s2 = SearchRootMove(pos, root, move, s, high, d - 1);
    if (SearchStopped(pos)) return false;
    if (s2 >= high) {
      NoteRepeatedFail(d);
      if (d >= TroubleMinDepth) RootInfo.firstMoveTrouble = 1;
      GiveBackBonus();
      ReportBestLine(pos, d, 1, ElapsedMs(), s2, BoundLower);
      int s3 = SearchRootMove(pos, root, move, s2, MateScore, d - 1);
      if (SearchStopped(pos)) return false;
      s2 = std::max(s2, s3);
    }
    s = std::max(s2, s);
  } else if (s <= lower) {
    NoTroubleFlag = 0;
    if (clock) {
      AddExtraTime(ElapsedMs());
      it->events = 1;
    }
    RecomputeHardLimit(d, s - it->previous - FailLowPenalty);
    ReportBestLine(pos, d, 1, ElapsedMs(), s, BoundUpper);
    int low = std::max(s - AspirationStep, -MateScore);
    int s2 = SearchRootMove(pos, root, move, low, s, d - 1);
    if (SearchStopped(pos)) return false;
    if (s2 <= low) {
      NoteRepeatedFail(d);
      if (d >= TroubleMinDepth) RootInfo.firstMoveTrouble = 1;
      GiveBackBonus();
      RecomputeHardLimit(d, s2 - it->previous - FailLowPenalty);
      if (clock) {
        AddExtraTime(ElapsedMs());
        it->events++;
      }
      ReportBestLine(pos, d, 1, ElapsedMs(), s2, BoundUpper);
      s2 = SearchRootMove(pos, root, move, -MateScore, s2, d - 1);
      if (SearchStopped(pos)) return false;
      RecomputeHardLimit(d, s2 - it->previous);
    }
    s = std::min(s2, s);
  } else if (clock && s < it->previous) {
    int64_t amount = int64_t(it->previous - s) * ElapsedMs() / 25;
    AddExtraTime(amount);
    if (amount > ElapsedMs() / 2) it->events = 1;
  }
  RootInfo.score = s;
  uint64_t used = pos->nodeCount - before;
  RootInfo.moves[0].key += int64_t(used);
  RootInfo.firstMoveNodes += used;
  ReportBestLine(pos, d, 1, ElapsedMs(), s, BoundExact);
  return true;
}

// A later root move beat the best one: it takes its place with an exact score.
static bool ResolveNewBest(Position* pos, PlyState* root, Iteration* it, int number, Move move, int s) {
  const int d = it->depth;
  NoteNewBestMove(d);
  GiveBackBonus();
  if (InClockMode()) {
    if (it->events == 0) {
      AddExtraTime(ElapsedMs() / 2);
      it->events = 1;
    } else if (it->events == 1) {
      AddExtraTime(ElapsedMs() / 4);
      it->events = 2;
    }
  }
  if (s + AspirationWindow >= it->previous) NoTroubleFlag = 1;
  RootInfo.bestMove = move;
  RootInfo.score = s;
  ReportBestLine(pos, d, number, ElapsedMs(), s, BoundLower);
  int high = s < -MateThreshold ? 0 : std::min(s + NewBestWindow, MateScore);
  int s2 = SearchRootMove(pos, root, move, s, high, d - 1);
  if (SearchStopped(pos)) return false;
  if (s2 >= high) {
    RecomputeHardLimit(d, s2 - it->previous);
    ReportBestLine(pos, d, number, ElapsedMs(), s2, BoundLower);
    int s3 = SearchRootMove(pos, root, move, s2, MateScore, d - 1);
    if (SearchStopped(pos)) {
      RootInfo.score = s2;
      return false;
    }
    s2 = std::max(s2, s3);
  }
  s2 = std::max(s2, s);
  RootInfo.score = s2;
  if (s2 + AspirationWindow >= it->previous) NoTroubleFlag = 1;
  if (s2 > it->previous) HalveExtraTime();
  ReportBestLine(pos, d, number, ElapsedMs(), s2, BoundExact);
  return true;
}

static bool SearchOtherMoves(Position* pos, PlyState* root, Iteration* it) {
  for (int i = 1; i < RootInfo.count; ++i) {
    RootInfo.searchingFirstMove = 0;
    CheckPonderHit();
    if (!RootMayGoOn(pos)) return false;
    Move move = RootInfo.moves[i].move;
    ReportRootMove(pos, it->depth, i + 1, RootInfo.count, move);
    uint64_t before = pos->nodeCount;
    int best = RootInfo.score;
    int s = SearchRootMove(pos, root, move, best, best + 1, it->depth - 1);
    if (SearchStopped(pos)) return false;
    if (s > best && !ResolveNewBest(pos, root, it, i + 1, move, s)) return false;
    RootInfo.moves[i].key += int64_t(pos->nodeCount - before);
  }
  return true;
}

// The later root moves, searched by every thread at once: each thread takes the next move and
// tests it against the best score so far; the main thread takes the results in order and
// settles every move that beat the best.
namespace {
struct SharedRootResult {
  std::atomic<int32_t> done;
  int32_t score, bound;  // a null-window test against `bound`
  uint64_t nodes;
};
}  // namespace
static SharedRootResult RootResults[MaxRootMoves];
static std::atomic<int32_t> RootBestScore;

static void TestRootMove(Position* pos, PlyState* root, SplitPoint* sp, int k) {
  const int bound = RootBestScore.load(std::memory_order_relaxed);
  const uint64_t before = pos->nodeCount;
  const int s = SearchRootMove(pos, root, sp->moves[k], bound, bound + 1, sp->depth);
  if (SearchStopped(pos)) return;
  SharedRootResult& r = RootResults[k];
  r.score = s;
  r.bound = bound;
  r.nodes = pos->nodeCount - before;
  r.done.store(1, std::memory_order_release);
}

static void SearchRootSplitMoves(Position* pos, PlyState* root, SplitPoint* sp) {
  for (int k; (k = TakeSplitMove(sp, nullptr)) >= 0 && !SearchStopped(pos);) TestRootMove(pos, root, sp, k);
}

// The result of the root move after the first one with index k (also once the split point is
// closed and its record reused: the move comes from the root's own list).
static bool SettleRootResult(Position* pos, PlyState* root, Iteration* it, int k) {
  const SharedRootResult& r = RootResults[k];
  const Move move = RootInfo.moves[k + 1].move;
  RootInfo.moves[k + 1].key += int64_t(r.nodes);
  int s = r.score;
  if (s <= r.bound) return true;
  const int best = RootInfo.score;
  if (r.bound < best) {  // it beat an earlier best: tested again against this one
    s = SearchRootMove(pos, root, move, best, best + 1, it->depth - 1);
    if (SearchStopped(pos)) return false;
    if (s <= best) return true;
  }
  if (!ResolveNewBest(pos, root, it, k + 2, move, s)) return false;
  RootBestScore.store(RootInfo.score, std::memory_order_relaxed);
  return true;
}

static bool SearchOtherMovesShared(Position* pos, PlyState* root, Iteration* it) {
  SplitPoint* sp = PrepareSplit(pos, root, it->depth - 1, SearchRootSplitMoves);
  if (!sp) return SearchOtherMoves(pos, root, it);
  const int count = RootInfo.count - 1;
  for (int k = 0; k < count; ++k) {
    sp->moves[k] = RootInfo.moves[k + 1].move;
    RootResults[k].done.store(0, std::memory_order_relaxed);
  }
  sp->moveCount.store(count, std::memory_order_relaxed);
  RootBestScore.store(RootInfo.score, std::memory_order_relaxed);
  RootInfo.searchingFirstMove = 0;
  OpenSplit(pos, sp);
  int settled = 0;
  bool complete = true;
  for (;;) {
    CheckPonderHit();
    while (complete && settled < count && RootResults[settled].done.load(std::memory_order_acquire))
      complete = SettleRootResult(pos, root, it, settled++);
    if (!complete || !RootMayGoOn(pos)) break;
    const int k = TakeSplitMove(sp, nullptr);
    if (k < 0) break;
    ReportRootMove(pos, it->depth, k + 2, RootInfo.count, sp->moves[k]);
    TestRootMove(pos, root, sp, k);
  }
  CloseSplit(pos, sp);
  while (complete && !SearchStopped(pos) && settled < count &&
         RootResults[settled].done.load(std::memory_order_acquire))
    complete = SettleRootResult(pos, root, it, settled++);
  return complete && !SearchStopped(pos) && settled == count;
}

static bool SearchLaterRootMoves(Position* pos, PlyState* root, Iteration* it) {
  if (SearchThreadCount() > 1 && RootInfo.count > 2) return SearchOtherMovesShared(pos, root, it);
  return SearchOtherMoves(pos, root, it);
}

// Multi-line mode: the best `lines` moves each get an exact score; the others are searched
// against the score of the last requested line and take its place when they beat it.
static bool SearchLines(Position* pos, PlyState* root, Iteration* it, int lines) {
  const int d = it->depth;
  for (int i = 0; i < lines && i < Lines.used; ++i) BringRootMove(&RootInfo, Lines.records[i].move, i);
  for (int i = 0; i < RootInfo.count; ++i) {
    RootInfo.searchingFirstMove = i == 0;
    CheckPonderHit();
    if (SearchStopped(pos) || (i > 0 && !RootMayGoOn(pos))) return false;
    Move move = RootInfo.moves[i].move;
    ReportRootMove(pos, d, i + 1, RootInfo.count, move);
    uint64_t before = pos->nodeCount;
    int s;
    if (i < lines) {
      const LineRecord* line = FindLine(&Lines, move);
      bool scored = line && line->score > NoLineScore;
      int centre = scored ? line->score : RootInfo.score, width = scored ? LineWindow : NewLineWindow;
      int low = std::max(centre - width, -MateScore), high = std::min(centre + width, MateScore);
      s = SearchRootMove(pos, root, move, low, high, d - 1);
      if (!SearchStopped(pos) && s <= low) s = SearchRootMove(pos, root, move, -MateScore, high, d - 1);
      else if (!SearchStopped(pos) && s >= high) s = SearchRootMove(pos, root, move, low, MateScore, d - 1);
    } else {
      int threshold = Lines.records[lines - 1].score;
      s = SearchRootMove(pos, root, move, threshold, threshold + 1, d - 1);
      if (!SearchStopped(pos) && s > threshold) s = SearchRootMove(pos, root, move, threshold, MateScore, d - 1);
      if (s <= threshold) s = NoLineScore;
    }
    if (SearchStopped(pos)) return false;
    if (s > NoLineScore) UpdateLine(&Lines, move, s, BoundExact, d, ElapsedMs(), lines);
    RootInfo.moves[i].key += int64_t(pos->nodeCount - before);
  }
  RootInfo.bestMove = Lines.records[0].move;
  RootInfo.score = Lines.records[0].score;
  for (int rank = 0; rank < lines; ++rank) {
    const LineRecord& line = Lines.records[rank];
    ReportLine(pos, line.move, rank + 1, d, rank + 1, ElapsedMs(), line.score, line.bound);
  }
  return true;
}

// Halves the target when the first move took nearly all the nodes: the answer looks obvious.
static void ApplyEasyMove(const Position* pos, const Iteration& it) {
  Move best = RootInfo.bestMove, last = GameHistory[GameLength].move;
  bool recapture = last && MoveTo(best) == MoveTo(last) && MoveCaptured(last) &&
                   PieceValue[MoveCaptured(last)] == PieceValue[MovePiece(last)];
  int threshold = ((PhaseCode & PhaseEndgame) ? EasyMoveNodeShareEndgame : EasyMoveNodeShare) -
                  (recapture ? RecaptureShareDiscount : 0);
  if (RootInfo.firstMoveTrouble || RootInfo.count <= 1 || it.depth < EasyMoveMinDepth || pos->nodeCount == 0) return;
  if (ElapsedMs() <= EasyMoveMinMs || 100 * RootInfo.firstMoveNodes / pos->nodeCount < uint64_t(threshold)) return;
  if (!recapture && RootInfo.easyMoves >= 2) return;
  RootInfo.easyMoves++;
  RootInfo.pendingBonus += HalveTarget();
}

// Stops past 70% of the budget when the budget is spent or a quiet move stayed best.
static bool EarlyStop(const Iteration& it) {
  if (!Thinking() || it.depth < EarlyStopMinDepth) return false;
  int64_t budget = int64_t(RootTime.target) + RootTime.extra, t = ElapsedMs();
  if (t * 100 <= budget * (PonderEnabled ? EarlyStopPercentPondering : EarlyStopPercent)) return false;
  Move best = RootInfo.bestMove;
  return t >= budget || (IsQuietNonPawnMove(best) && best == it.bestAtStart);
}

// Book-keeping after a complete iteration; false when the search ends here.
static bool FinishIteration(Position* pos, PlyState* root, Iteration* it) {
  const int d = it->depth;
  const bool clock = InClockMode();
  RootInfo.scoreHistory[d] = RootInfo.score;
  StopAtProvenMate(RootInfo.score, BoundExact);
  if (SearchStopped(pos)) return false;
  if (PositionLearning) NoteLearningLine(RootInfo.bestMove, RootInfo.score, d, 0);
  NoteIterationEnd(d, RootInfo.score, ElapsedMs());
  if (RootInfo.singleMove && clock && Thinking() && d >= SingleMoveDepth) return false;
  NoTroubleFlag = 1;
  if (clock) {
    if (RootInfo.score >= it->previous - AspirationWindow) HalveExtraTime();
    MoveExtraTimeIntoTarget();
  }
  bool tablesGivenUp = false;
  const bool goOn = CheckRootTablebase(d, &tablesGivenUp);
  if (tablesGivenUp) ClearHashTables();
  if (!goOn) return false;
  Move best = RootInfo.bestMove;
  if (clock && !IsQuietPawnMove(best)) {
    ApplyEasyMove(pos, *it);
    if (EarlyStop(*it)) return false;
  }
  if (!(best & MoveTacticalMask)) AddHistory(pos, root->side, best, d * d);
  if (!RootMoveRepeats(pos, root, best)) StoreRootEntry(root->side, root->key1, root->key2, best, RootInfo.score, d);
  if (clock && d >= EarlyStopMinDepth && Thinking() &&
      (ElapsedMs() >= RootTime.hardLimit || ElapsedMs() >= RootTime.target))
    return false;
  return true;
}

static void IterativeDeepening(Position* pos, PlyState* root) {
  const int lines = std::min(RootInfo.lines, RootInfo.count);
  const int depthLimit = std::max(RootTime.depthLimit, 1);
  for (int d = 1; d < 100 && d <= depthLimit && !SearchStopped(pos); ++d) {
    int score = RootInfo.score;
    if (lines <= 1 && score >= -MateThreshold && d > MateScore - std::abs(score)) break;
    SetIterationLimits(pos, d);
    Iteration it{d, d > 1 ? RootInfo.scoreHistory[d - 1] : score, 0, RootInfo.bestMove};
    OrderRootMoves(&RootInfo, RootInfo.bestMove);
    bool complete;
    if (lines > 1) {
      complete = SearchLines(pos, root, &it, lines);
    } else {
      RestoreSavedPv();
      complete = SearchRootFirstMove(pos, root, &it) && SearchLaterRootMoves(pos, root, &it);
    }
    if (!complete) break;
    RootInfo.completedDepth = d;
    CheckPonderHit();
    if (!FinishIteration(pos, root, &it)) break;
  }
}

// The expected reply: the saved variation's second move when it follows the best move, else
// the move stored for the position after the best move; only a legal one.
static Move ChoosePonderMove(Position* pos, PlyState* root, Move best) {
  root->move = best;
  PlyState* child = MakeMove(pos, root);
  if (!child) return 0;
  Move reply = SavedPv[0] == best ? SavedPv[1] : 0;
  TransEntry entry;
  if (!reply && ReadTransEntry(TransSlotA(child->side, child->key1), child->key2, &entry)) reply = entry.move;
  if (reply && IsStoredMoveSound(pos, child, reply)) {
    child->move = reply;
    if (MakeMove(pos, child)) UnmakeMove(pos, child);
    else reply = 0;
  } else {
    reply = 0;
  }
  UnmakeMove(pos, root);
  return reply;
}

Move SearchRoot(Position* pos, const SearchRequest& request, Move* ponderMove) {
  *ponderMove = 0;
  ThreadClock cpu;
  OpenThreadClock(&cpu);
  int64_t cpuStart = ThreadCpuMilliseconds(&cpu);
  HoldSearchThreads();
  PlyState* root = SetUpSearch(pos, request);
  RootInfo.tablebaseScore = NoTablebaseScore;
  if (!RootIsOver(pos, root)) {
    const int32_t nalimovLimit = TablebasePieceLimit;
    ProbeRootTablebase(pos, root);
    // Where both families hold the root, Nalimov's distance to mate decides, and the Syzygy
    // scores stay out of a search whose score is checked against it.
    if (RootInfo.tablebaseScore != NoTablebaseScore || TablebasePieceLimit != nalimovLimit) StopSyzygyProbes();
    else RankSyzygyRoot(pos, root);
    StartHelpers(pos);
    IterativeDeepening(pos, root);
    StopHelpers();
  }

  Move best = RootInfo.bestMove;
  // A drawn root still needs a move to play, and a stop before the first result takes the
  // move ordered first.
  if (!best && RootInfo.count > 0) best = RootInfo.bestMove = RootInfo.moves[0].move;
  int32_t elapsed = ElapsedMs();
  int64_t cpuUsed = ThreadCpuMilliseconds(&cpu) - cpuStart;
  CloseThreadClock(&cpu);
  ReportSearchEnd(pos, SearchStartTick, elapsed > 0 ? int(cpuUsed * 1000 / elapsed) : 0);
  if (best) *ponderMove = ChoosePonderMove(pos, root, best);
  // Searches cut by a node count or a mate goal teach nothing lasting.
  const bool learnable =
      RootTime.nodeLimit == 0 && RootTime.mateMoves == 0 && (!InClockMode() || RootTime.target > 3000);
  if (best) StoreLearning(pos, root, SavedPv[0] == best ? SavedPv[1] : 0, learnable, RootMoveRepeats(pos, root, best));
  if (PositionLearning && RootTime.analysis) KeepAnalysisEntries(root);
  RootInfo.pondering = 0;
  ReleaseSearchThreads();
  return best;
}
