/*
 * Forwards search events to the callbacks in Reports when they are set, and rebuilds the principal
 * variation from the transposition table. ExtractPV walks exact entries from the root move, saving
 * each move in SavedPv and a copy of each table slot in SavedPvEntries, so that RestoreSavedPv can
 * write those slots back later. SaveReportedVariation builds the text that ReportLine passes on.
 * LineTable keeps one record per root move for multi-line mode and re-sorts it by score after each
 * update.
 */
#include "search/search_reports.h"

#include <cstdio>
#include <cstring>

#include "board/make_move.h"
#include "board/notation.h"
#include "board/position.h"
#include "search/move_picker.h"
#include "search/node_patterns.h"

SearchReports Reports;
PlyState* ReportRootNode;

void ReportRootMove(const Position* pos, int depth, int number, int count, Move move) {
  if (Reports.rootMove) Reports.rootMove(pos, depth, number, count, move);
}

void ReportLine(Position* pos, Move move, int rank, int depth, int moveNumber, int elapsed, int score, int bound) {
  // Nothing is reported for a silent position or when the move number is the iteration-end tag.
  if (pos->silent || moveNumber == IterationDoneTag) return;
  char variation[VariationTextSize];
  SaveReportedVariation(pos, ReportRootNode, move, score, variation, VariationTextSize);
  if (Reports.line) Reports.line(pos, rank, depth, elapsed, score, bound, variation);
}

void ReportSearchEnd(Position* pos, uint32_t startTick, int cpuLoad) {
  if (Reports.searchEnd) Reports.searchEnd(pos, startTick, cpuLoad);
}

void ReportPeriodicNodes(Position* pos) {
  if (Reports.periodicNodes) Reports.periodicNodes(pos);
}

void ReportRootTablebase(const char* text) {
  if (Reports.rootTablebase) Reports.rootTablebase(text);
}

void ReportNotice(const char* text) {
  if (Reports.notice) Reports.notice(text);
}

Move SavedPv[SavedPvSize];
SavedPvEntry SavedPvEntries[SavedPvSize];

void ClearSavedPv() {
  std::memset(SavedPv, 0, sizeof SavedPv);
  std::memset(SavedPvEntries, 0, sizeof SavedPvEntries);
}

static void AppendMoveText(char* text, int capacity, Move move) {
  char buffer[32];
  const int length = MoveToText(buffer, move);
  const size_t used = std::strlen(text);
  // A move whose text failed, or that does not fit together with the terminating zero, is left
  // out, so the text always ends at a whole move.
  if (length <= 0 || used + size_t(length) + 1 > size_t(capacity)) return;
  std::memcpy(text + used, buffer, size_t(length) + 1);
}

// The stored move of this position that continues a variation scoring `score`: an exact
// entry of table A with that score (any mate score will do), else one of table B, which is
// then swapped into table A.
static Move VariationMove(const PlyState* node, int score, TransEntry** slotOut) {
  TransEntry* a = TransSlotA(node->side, node->key1);
  *slotOut = a;
  TransEntry entry;
  if (ReadTransEntry(a, node->key2, &entry) && entry.move) {
    if (EntryIsExact(entry) && (EntryScore(entry) == score || score > MateThreshold || score < -MateThreshold))
      return entry.move;
  }
  TransEntry* b = TransSlotB(node->side, node->key1);
  if (ReadTransEntry(b, node->key2, &entry) && entry.move && EntryIsExact(entry) && EntryScore(entry) == score) {
    // The B entry moves into A and A's old entry into B, so the next walk finds this move in A
    // first.
    StoreTransSlot(b, LoadTransSlot(a));
    StoreTransSlot(a, entry);
    return entry.move;
  }
  return 0;
}

// node is the position after a legal variation move; score its expected score.
static void FollowVariation(Position* pos, PlyState* node, int score, char* text, int capacity) {
  const int ply = node->ply;
  // The walk stops at PvPlyLimit or at a position that IsRepetition reports as repeated on the
  // line, which keeps a cycle of stored moves from recursing without end.
  if (ply >= PvPlyLimit || IsRepetition(pos, node->irreversible, node->key2, 2)) return;
  TransEntry* slot = nullptr;
  const Move move = VariationMove(node, score, &slot);
  if (!move || !IsStoredMoveSound(pos, node, move)) return;
  node->move = move;
  PlyState* child = MakeMove(pos, node);
  if (!child) return;  // a variation never shows an illegal move
  SavedPv[ply] = move;
  SavedPv[ply + 1] = 0;
  SavedPvEntries[ply].slot = slot;
  SavedPvEntries[ply].copy = LoadTransSlot(slot);
  AppendMoveText(text, capacity, move);
  // The score is negated because each ply's score is taken from the view of the side to move
  // there.
  FollowVariation(pos, child, -score, text, capacity);
  UnmakeMove(pos, node);
}

void ExtractPV(Position* pos, PlyState* node, int score, char* text, int capacity) {
  // At the root the saved line starts again, with the root move itself at ply 0.
  if (node->ply == 0) {
    ClearSavedPv();
    SavedPv[0] = node->move;
  }
  PlyState* child = MakeMove(pos, node);
  if (!child) return;
  // Ends the saved line after this ply in case the walk finds no stored move.
  if (node->ply + 1 < SavedPvSize) SavedPv[node->ply + 1] = 0;
  FollowVariation(pos, child, score, text, capacity);
  UnmakeMove(pos, node);
}

void SaveReportedVariation(Position* pos, PlyState* root, Move move, int score, char* text, int capacity) {
  const Move previousBest = SavedPv[0], previousPonder = SavedPv[1];
  ClearSavedPv();
  SavedPv[0] = move;
  char buffer[32];
  MoveToText(buffer, move);
  std::snprintf(text, size_t(capacity), "%s", buffer);
  if (!root) return;
  root->move = move;
  // ExtractPV's walk starts at the position after the root move, where the other side moves, hence
  // -score.
  ExtractPV(pos, root, -score, text, capacity);
  // When the table gives no reply but the same best move was reported before with a ponder move,
  // that earlier ponder move is kept and shown.
  if (SavedPv[1] == 0 && previousPonder != 0 && previousBest == move) {
    SavedPv[1] = previousPonder;
    AppendMoveText(text, capacity, previousPonder);
  }
}

void RestoreSavedPv() {
  for (int ply = 0; ply < SavedPvSize; ply++) {
    TransEntry* slot = SavedPvEntries[ply].slot;
    // Plies without a saved slot, and slots whose current entry has generation 1, are left as they
    // are.
    if (!slot || EntryGeneration(LoadTransSlot(slot)) == 1) continue;
    StoreTransSlot(slot, SavedPvEntries[ply].copy);
  }
}

LineTable Lines;

void StartLineTable(LineTable* table, const RootRecord* root) {
  // Each root move gets one record with NoLineScore and NoLineDepth until UpdateLine scores it;
  // the records start in the order of root->moves.
  table->used = root->count;
  for (int i = 0; i < root->count; ++i)
    table->records[i] = LineRecord{root->moves[i].move, NoLineScore, 0, NoLineDepth, 0};
}

static int LineIndex(const LineTable* table, Move move) {
  for (int i = 0; i < table->used; ++i)
    if (table->records[i].move == move) return i;
  return -1;
}

const LineRecord* FindLine(const LineTable* table, Move move) {
  int i = LineIndex(table, move);
  return i < 0 ? nullptr : &table->records[i];
}

// n - 1 passes of adjacent exchanges: a record climbs over one with a lower score that was
// not searched deeper.
static void SortLines(LineTable* table) {
  LineRecord* r = table->records;
  // Example with equal depths and scores 10, 30, 20: pass 1 swaps to 30, 10, 20 and then to 30,
  // 20, 10, and pass 2 changes nothing. A record with a higher score but a smaller depth stays
  // below.
  for (int pass = 1; pass < table->used; ++pass)
    for (int i = 0; i + 1 < table->used; ++i)
      if (r[i + 1].score > r[i].score && r[i + 1].depth >= r[i].depth) {
        LineRecord t = r[i];
        r[i] = r[i + 1];
        r[i + 1] = t;
      }
}

void UpdateLine(LineTable* table, Move move, int score, int bound, int depth, int elapsed, int requested) {
  int i = LineIndex(table, move);
  // A move that has no record is ignored.
  if (i < 0) return;
  LineRecord* line = &table->records[i];
  line->score = score;
  line->bound = bound;
  line->depth = depth;
  line->elapsed = elapsed;
  SortLines(table);
  // After sorting, the record at index requested, just below the first requested lines, loses its
  // score and depth; nothing happens when every record lies within the requested count.
  if (requested < table->used) {
    table->records[requested].score = NoLineScore;
    table->records[requested].depth = NoLineDepth;
  }
}
