// What a running search reports and the lines it reports: the report functions the start-up
// installs (the command interpreter's report formatting, so the search does not know how they
// reach a host), the principal variation read back from the transposition table and saved
// with the entries that supplied it, and the line table of the multi-line mode.
#pragma once
#include <cstdint>
#include "board/position.h"
#include "base/types.h"
#include "search/root/root_moves.h"
#include "search/trans_table.h"

enum BoundKind { BoundExact = 0, BoundUpper = 1, BoundLower = 2 };
constexpr int IterationDoneTag = 999;  // move number of the line made when an iteration ends

struct SearchReports {
  // From depth 8 on: the current root move (number of count).
  void (*rootMove)(const Position* pos, int depth, int number, int count, Move move);
  // A principal-variation line reported as line `rank`: the score is from the side to move at
  // the root, the bound one of BoundKind, the variation its move texts (" e2e4 e7e5").
  void (*line)(Position* pos, int rank, int depth, int elapsed, int score, int bound, const char* variation);
  // The final node report; cpuLoad in permille of one processor.
  void (*searchEnd)(Position* pos, uint32_t startTick, int cpuLoad);
  // Made at the clock checks after the first two seconds.
  void (*periodicNodes)(Position* pos);
  // The tablebase result of the root: "+M12", "-M7", "Remis" or "nicht in Datenbank".
  void (*rootTablebase)(const char* text);
  // Something the user should hear of that does not stop the search (a learning record that
  // could not be written).
  void (*notice)(const char* text);
};

// A null entry reports nothing.
extern SearchReports Reports;
// The root ply state of the running search (the reported variations start there).
extern PlyState* ReportRootNode;

// The calls the search makes; each skips a null entry.
void ReportRootMove(const Position* pos, int depth, int number, int count, Move move);
// A line for root move `move` (none for a silent position or an iteration's closing line): its
// variation is read back from the transposition table and becomes the saved variation.
void ReportLine(Position* pos, Move move, int rank, int depth, int moveNumber, int elapsed, int score, int bound);
void ReportSearchEnd(Position* pos, uint32_t startTick, int cpuLoad);
void ReportPeriodicNodes(Position* pos);
void ReportRootTablebase(const char* text);
void ReportNotice(const char* text);

// The principal variation read back from the transposition table, and the saved variation
// of the last report with the table entries that supplied it.

constexpr int SavedPvSize = 30;
constexpr int PvPlyLimit = 28;  // no variation move is taken at ply 28 or deeper

struct SavedPvEntry {
  TransEntry* slot;  // the table-A slot that supplied the move; null for none
  TransEntry copy;   // its four words when the variation was read
};

// SavedPv[0] the root's best move, SavedPv[1] the expected reply (the ponder move), ...;
// ended by 0.
extern Move SavedPv[SavedPvSize];
extern SavedPvEntry SavedPvEntries[SavedPvSize];

void ClearSavedPv();

// Follows node->move and then the exact table entries whose score matches `score` (the
// score of the position after node->move from its side to move), recording each move at its
// ply in SavedPv and appending its text (" e2e4") to the zero-terminated `text` of
// `capacity` bytes. Called on the root ply state it also records the root move at index 0.
// Entries found in table B are swapped into table A. The position is left unchanged.
void ExtractPV(Position* pos, PlyState* node, int score, char* text, int capacity);

constexpr int VariationTextSize = 400;

// The variation reported for root move `move` scoring `score`: " e2e4 e7e5 ..." into `text`
// (capacity bytes, cut when full), read from `root` on (the move alone when root is null) and
// kept as the saved variation. When the table has no reply any more, the reply of the
// previous variation for the same move is kept.
void SaveReportedVariation(Position* pos, PlyState* root, Move move, int score, char* text, int capacity);

// Writes every saved variation entry back into its table-A slot, unless the slot now holds
// a generation-1 entry, so that the previous variation is searched first.
void RestoreSavedPv();

// The line table of the multi-line mode: one record per root move with its last score, kept
// in order so that the next iteration searches the best lines first.

constexpr int NoLineScore = -30000;
constexpr int NoLineDepth = -9999;

struct LineRecord {
  Move move;
  int score;  // NoLineScore until searched
  int bound;
  int depth;
  int elapsed;
};

struct LineTable {
  LineRecord records[MaxRootMoves];
  int used;
};

extern LineTable Lines;

// One unscored record per root move, in root-list order.
void StartLineTable(LineTable* table, const RootRecord* root);
const LineRecord* FindLine(const LineTable* table, Move move);
// Stores a result of a root move and re-sorts the records; the record just after the
// `requested` best lines is then reset, so it must earn its place again.
void UpdateLine(LineTable* table, Move move, int score, int bound, int depth, int elapsed, int requested);
