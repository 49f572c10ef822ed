/*
 * Decides whether a finished search is worth remembering, appends it as a learning record, loads
 * matching records into the transposition table, and keeps table slots pinned across infinite
 * analysis. BeginLearningSearch resets the shared Learning state. The Note hooks called during the
 * search then mark it relevant, or keep the last principal-variation result. StoreLearning writes
 * at most one record per search. LoadLearning reads the newest records through LoadRecord, which
 * filters them by signature, material and differing squares before placing sealed table-A entries,
 * plus the entry of the expected reply for the root. The learned list holds copies of slots marked
 * generation 1, writing them back or releasing them as searches begin.
 */
#include "search/learning/position_learning.h"

#include <cstdio>
#include <cstring>

#include "base/engine_values.h"
#include "board/position.h"
#include "search/learning/learning_file.h"
#include "search/learning/learning_record.h"
#include "search/search_reports.h"
#include "search/time_control.h"
#include "search/trans_table.h"

// What the current search has shown so far: the learning-relevant mark, the record's
// result fields from the last principal-variation report, and the iteration scores.
struct LearningSearchState {
  // Set by a nonzero rootLoaded or by a surprising search event (a window miss, a repeated fail, a
  // new best move, a long iteration, a score swing); a settled search clears it again.
  int relevant;
  Move best;
  int score;
  int depth;
  uint8_t bound;
  int iterations;  // deepest iteration ended
  int allWinning;  // every iteration so far scored at least 400
  int allLosing;   // every iteration so far scored at most -400
  // Iteration scores indexed by depth, used to compare each iteration with the one two plies
  // shallower.
  int scores[MaxPly + 1];
};

static LearningSearchState Learning;
uint32_t LearningSearches;

constexpr int LearningNoticeSize = 260;
constexpr int SurpriseMargin = 35;
constexpr int SwingMargin = 50;
constexpr int LongIterationMs = 3000;
constexpr int SettledScore = 400;

void BeginLearningSearch(int rootLoaded) {
  LearningSearches++;
  memset(&Learning, 0, sizeof Learning);
  Learning.relevant = rootLoaded != 0;
  // Both flags start true so that NoteIterationEnd only ever clears them.
  Learning.allWinning = Learning.allLosing = 1;
}

void NoteLearningLine(Move best, int score, int depth, int boundKind) {
  if (depth < 1 || depth > MaxPly) return;
  Learning.best = best;
  Learning.score = score;
  Learning.depth = depth;
  // boundKind 1 maps to an upper bound, 2 to a lower bound and any other value to exact; each
  // report overwrites the last one.
  Learning.bound = boundKind == 1 ? LearnedUpperBound : boundKind == 2 ? LearnedLowerBound : 0;
}

void NoteFirstMoveResult(int depth, int score, int lower, int upper) {
  // At depth 3 or more, a first-move score more than 35 outside the window marks the search: 60
  // against an upper bound of 20 does, 50 does not.
  if (depth >= 3 && (score > upper + SurpriseMargin || score < lower - SurpriseMargin)) Learning.relevant = 1;
}

void NoteRepeatedFail(int depth) {
  if (depth >= 3) Learning.relevant = 1;
}

void NoteNewBestMove(int depth) {
  if (depth >= 3) Learning.relevant = 1;
}

void NoteIterationEnd(int depth, int score, int elapsedMs) {
  if (depth < 1 || depth > MaxPly) return;
  if (elapsedMs > LongIterationMs) Learning.relevant = 1;
  // At depth 7 with score 80, after a score of 20 at depth 5, the swing of 60 exceeds 50 and marks
  // the search relevant.
  if (depth >= 5 && depth - 2 <= Learning.iterations) {
    int swing = score - Learning.scores[depth - 2];
    if (swing > SwingMargin || swing < -SwingMargin) Learning.relevant = 1;
  }
  Learning.scores[depth] = score;
  Learning.iterations = depth;
  // Once any iteration scores below 400 (or above -400), that flag stays 0 for the rest of the
  // search. The settled test below therefore overrides every earlier mark only while all
  // iterations agree, for example 450, 500 and 520.
  if (score < SettledScore) Learning.allWinning = 0;
  if (score > -SettledScore) Learning.allLosing = 0;
  // A search that was clearly won or clearly lost all along teaches nothing.
  if ((score > SettledScore && Learning.allWinning) || (score < -SettledScore && Learning.allLosing))
    Learning.relevant = 0;
}

static int CountPieces(const int8_t board[65]) {
  int count = 0;
  for (int sq = 1; sq <= 64; sq++) count += board[sq] != 0;
  return count;
}

void StoreLearningTo(const char* path, Position* pos, PlyState* root, Move reply, int clockAllows, int bestRepeats) {
  // Stores nothing when learning is off, the clock forbids it, the search was not relevant, no
  // best move was reported or bestRepeats is nonzero.
  if (!PositionLearning || !clockAllows || !Learning.relevant || !Learning.best || bestRepeats) return;
  LearningRecord record;
  // Zeroing the record leaves secondMove and reserved at 0, as LearningRecordFieldsAreSound
  // demands.
  memset(&record, 0, sizeof record);
  record.lock = root->key2;
  record.slotKey = root->key1;
  record.bestMove = Learning.best;
  int score = Learning.score + DrawScore;
  // The score is clamped to fit int16_t: 120 with a DrawScore of -10 stores 110.
  record.score = int16_t(score > 32767 ? 32767 : score < -32767 ? -32767 : score);
  record.depth = int8_t(Learning.depth);
  record.bound = Learning.bound;
  record.signature = SettingsSignature();
  record.side = uint8_t(root->side);
  record.pieceCount = uint8_t(CountPieces(pos->board));
  record.reply = reply;
  memcpy(record.board, pos->board, sizeof record.board);
  record.board[0] = 0;
  if (!AppendLearningRecord(path, &record)) {
    char text[LearningNoticeSize];
    snprintf(text, sizeof text, "learning: a record could not be written to '%.200s'", path);
    ReportNotice(text);
  }
  // One record per search: a second call after the same search writes nothing.
  Learning.best = 0;
}

constexpr int MaxPieceSurplus = 10;  // the root may have up to this many more pieces
constexpr int MaxDifferingSquares = 28;

// Handed to LoadRecord through the context pointer of ReadLearningRecords; it holds the root, the
// current signature and piece count, the last reply checked, and the accepted root move.
struct LearningLoad {
  const Position* pos;
  const PlyState* root;
  uint32_t signature;
  int pieces;
  int rootFound;
  Move rootMove;
  Move checkedBest, checkedReply;  // the root reply checked last, with its verdict
  int replySound;
  uint32_t childKey1, childKey2;
  int32_t deadlineMs;  // search clock
};

// Writes a sealed entry into a table-A slot unless the slot holds a permanent entry; the
// entry it displaces moves to table B when it belongs to another position.
static void PlaceLearnedEntry(int side, uint32_t key1, uint32_t key2, Move move, uint32_t data) {
  TransEntry* a = TransSlotA(side, key1);
  TransEntry old = LoadTransSlot(a);
  // A generation-1 entry is permanent and is never overwritten.
  if (EntryGeneration(old) == 1) return;
  int empty = !old.lock && !old.move && !old.move2 && !old.data;
  // A nonempty entry for another position is moved to table B; an entry for the same position is
  // simply overwritten.
  if (!empty && EntryKey(old) != key2) StoreTransSlot(TransSlotB(side, key1), old);
  WriteTransEntry(a, key2, move, 0, data);
}

// The child's entry is seen from the other side, so an upper bound becomes a lower bound and the
// other way round; exact stays exact.
static uint32_t ReversedBound(uint8_t bound) {
  if (bound == LearnedUpperBound) return LearnedLowerBound;
  if (bound == LearnedLowerBound) return LearnedUpperBound;
  return 0;
}

static void LoadRecord(const LearningRecord* record, void* context) {
  LearningLoad* load = static_cast<LearningLoad*>(context);
  // The cheap filters come first; board scans and key recomputation come only after them.
  if (record->signature != load->signature) return;
  if (PreferOpenPositions && record->side != load->root->side) return;
  // The root may have 0 to 10 more pieces than the record: a record with 20 pieces fits roots with
  // 20 to 30.
  if (load->pieces < record->pieceCount || load->pieces > record->pieceCount + MaxPieceSurplus) return;
  int differing = 0, pieces = 0;
  for (int sq = 1; sq <= 64; sq++) {
    differing += record->board[sq] != load->pos->board[sq];
    pieces += record->board[sq] != 0;
  }
  // The record's pieceCount must also equal the count of its own board.
  if (differing > MaxDifferingSquares || pieces != record->pieceCount) return;
  if (!LearningRecordFieldsAreSound(record) || !LearnedMoveIsSound(record)) return;

  // An entry is placed for every record that passes, not only for the root's records.
  PlaceLearnedEntry(record->side, record->slotKey, record->lock, record->bestMove, LearnedEntryWord3(record));

  const PlyState* root = load->root;
  int isRoot =
      differing == 0 && record->slotKey == root->key1 && record->lock == root->key2 && record->side == root->side;
  if (!isRoot || !record->reply) return;
  // The root's records differ at most in their results: check each reply once.
  if (record->bestMove != load->checkedBest || record->reply != load->checkedReply) {
    load->checkedBest = record->bestMove;
    load->checkedReply = record->reply;
    load->replySound = LearnedReplyIsSound(record, root->flags, &load->childKey1, &load->childKey2);
  }
  if (!load->replySound) return;
  load->rootFound = 1;
  load->rootMove = record->bestMove;
  // A record at depth 12 scoring 30 as a lower bound gives the child depth 11, score -30 and an
  // upper bound.
  int childDepth = record->depth - 1;
  uint32_t data = PackTransData(-record->score, childDepth, ReversedBound(record->bound));
  PlaceLearnedEntry(record->side ^ 1, load->childKey1, load->childKey2, record->reply, data);
}

static Move LearnedMove;

Move LearnedRootMove() { return LearnedMove; }

static bool BeforeDeadline(void* context) {
  const int32_t deadline = static_cast<const LearningLoad*>(context)->deadlineMs;
  // INT32_MAX means no deadline; otherwise no further block is read once ElapsedMs reaches the
  // deadline.
  return deadline == INT32_MAX || ElapsedMs() < deadline;
}

int LoadLearningFrom(const char* path, Position* pos, PlyState* root, int32_t deadlineMs) {
  LearnedMove = 0;
  // Nothing can be placed without a table, so loading needs a nonzero TransSize and both A tables.
  if (!PositionLearning || !TransSize || !TransTableA[0] || !TransTableA[1]) return 0;
  int64_t count = CountLearningRecords(path);
  if (count <= 0) return 0;
  LearningLoad load;
  load.pos = pos;
  load.root = root;
  load.signature = SettingsSignature();
  load.pieces = 0;
  for (int sq = 1; sq <= 64; sq++) load.pieces += pos->board[sq] != 0;
  load.rootFound = 0;
  load.rootMove = 0;
  load.checkedBest = load.checkedReply = 0;
  load.replySound = 0;
  load.childKey1 = load.childKey2 = 0;
  load.deadlineMs = deadlineMs;
  // Only the newest TransSize/2 records are read: with 300000 records and a TransSize of 65536,
  // reading starts at record 267232.
  int64_t first = count - int64_t(TransSize / 2);
  ReadLearningRecords(path, first < 0 ? 0 : first, LoadRecord, &load, BeforeDeadline);
  // Later records in file order overwrite rootMove, so the last accepted root record decides the
  // move.
  LearnedMove = load.rootMove;
  return load.rootFound;
}

// Learning on the engine's own file.
char LearningFilePath[LearningPathSize] = "kestrane.pl2";
static int LearningPathWhole = 1;

// A path too long for the buffer would be cut and might name another file: such a path is
// never read, written, trimmed or deleted.
int SetLearningFile(const char* path) {
  // An empty path, or one of LearningPathSize bytes or more, is refused. The buffer is then
  // emptied and every file operation below does nothing until a whole path is set.
  LearningPathWhole = strlen(path) < sizeof LearningFilePath && path[0] != 0;
  if (LearningPathWhole) memcpy(LearningFilePath, path, strlen(path) + 1);
  else LearningFilePath[0] = 0;
  return LearningPathWhole;
}

static int LearningPathIsWhole() { return LearningPathWhole; }

void TrimLearningFile() {
  if (LearningPathIsWhole()) TrimLearningRecords(LearningFilePath, LearningTrimThreshold, LearningTrimKeep);
}

void DeleteLearningFile() {
  if (LearningPathIsWhole()) remove(LearningFilePath);
}

int LoadLearning(Position* pos, PlyState* root, int32_t deadlineMs) {
  return LearningPathIsWhole() ? LoadLearningFrom(LearningFilePath, pos, root, deadlineMs) : 0;
}

void StoreLearning(Position* pos, PlyState* root, Move reply, int clockAllows, int bestRepeats) {
  if (LearningPathIsWhole()) StoreLearningTo(LearningFilePath, pos, root, reply, clockAllows, bestRepeats);
}

struct LearnedEntry {
  TransEntry* slot;
  // ReinsertLearned writes this copy back into slot, and RefreshLearned replaces it.
  TransEntry copy;  // sealed words as they were saved
};

static LearnedEntry LearnedList[LearnedListSize];
static int LearnedCount;
// The table the listed slots belong to; a list made for another table is never written.
static TransEntry* LearnedTableA[2];
static uint32_t LearnedTableSize;

// The data word holds the generation in bits 24..28, so generations run 0..31.
constexpr uint32_t GenerationMask = 0x1F000000;

// Gives a sealed entry another generation, keeping its seal.
static void SetGeneration(TransEntry* entry, uint32_t generation) {
  // The lock absorbs the change in data, so lock XOR data stays the same: when data goes from D to
  // D', the lock becomes lock ^ D ^ D'.
  uint32_t data = (entry->data & ~GenerationMask) | generation << 24;
  entry->lock ^= entry->data ^ data;
  entry->data = data;
}

static int ListMatchesTable() {
  // The list is tied to the table's addresses and size; after a reallocation or resize, every
  // listed pointer would be stale.
  return LearnedTableA[0] == TransTableA[0] && LearnedTableA[1] == TransTableA[1] && LearnedTableSize == TransSize;
}

static int SlotInTableA(const TransEntry* slot) {
  for (int side = 0; side < 2; side++)
    if (TransTableA[side] && slot >= TransTableA[side] && slot < TransTableA[side] + TransSize) return 1;
  return 0;
}

void ClearLearnedList() {
  // Listed entries that still carry the permanent mark become entries of an earlier
  // search: they no longer hold their slots for good, and they stop being trusted once the
  // evaluation settings change.
  uint32_t earlier = TransGeneration <= 2 ? 31 : TransGeneration - 1;
  // Generation 1 is the permanent mark, so the earlier generation wraps past it: 31 when
  // TransGeneration is 2 or less. Only entries still marked 1 and still holding the listed
  // position are downgraded.
  if (ListMatchesTable()) {
    for (int i = 0; i < LearnedCount; i++) {
      TransEntry* slot = LearnedList[i].slot;
      if (EntryGeneration(LoadTransSlot(slot)) == 1 && EntryKey(LoadTransSlot(slot)) == EntryKey(LearnedList[i].copy))
        SetGeneration(slot, earlier);
    }
  }
  LearnedCount = 0;
}

void AddLearned(TransEntry* slot, const uint32_t words[4]) {
  if (!SlotInTableA(slot)) return;
  if (!ListMatchesTable()) {
    LearnedCount = 0;
    LearnedTableA[0] = TransTableA[0];
    LearnedTableA[1] = TransTableA[1];
    LearnedTableSize = TransSize;
  }
  int at = 0;
  while (at < LearnedCount && LearnedList[at].slot != slot) at++;
  // When the list is full, every listed slot still marked 1 drops to generation 0 and the oldest
  // 100 entries go: 5000 entries shrink to 4900, and the new slot takes index 4900.
  if (at == LearnedCount) {
    if (LearnedCount == LearnedListSize) {
      for (int i = 0; i < LearnedCount; i++)
        if (EntryGeneration(*LearnedList[i].slot) == 1) SetGeneration(LearnedList[i].slot, 0);
      memmove(LearnedList, LearnedList + LearnedListDrop, sizeof(LearnedEntry) * (LearnedListSize - LearnedListDrop));
      LearnedCount -= LearnedListDrop;
      at = LearnedCount;
    }
    LearnedCount++;
    LearnedList[at].slot = slot;
  }
  TransEntry copy = {words[0], words[1], words[2], words[3]};
  // The copy is sealed at generation 1 too, so ReinsertLearned writes back a permanent entry.
  SetGeneration(&copy, 1);
  LearnedList[at].copy = copy;
  SetGeneration(slot, 1);
}

void ReinsertLearned() {
  if (!ListMatchesTable()) {
    LearnedCount = 0;
    return;
  }
  // Each copy overwrites its slot whatever the slot holds now.
  for (int i = 0; i < LearnedCount; i++) *LearnedList[i].slot = LearnedList[i].copy;
}

void RefreshLearned() {
  if (!ListMatchesTable()) {
    LearnedCount = 0;
    return;
  }
  for (int i = 0; i < LearnedCount; i++) {
    TransEntry* slot = LearnedList[i].slot;
    // A slot now holding another position keeps its old copy for the next reinsert; a slot still
    // on the same position takes the table's current words, marked generation 1 again.
    if (EntryKey(LoadTransSlot(slot)) != EntryKey(LearnedList[i].copy)) continue;
    SetGeneration(slot, 1);
    LearnedList[i].copy = LoadTransSlot(slot);
  }
}

void BeginLearnedEntries(int infiniteAnalysis) {
  if (infiniteAnalysis) ReinsertLearned();
  else ClearLearnedList();
}

void KeepAnalysisEntries(const PlyState* root) {
  for (int i = 0; i < SavedPvSize; i++) {
    const SavedPvEntry* saved = &SavedPvEntries[i];
    if (!saved->slot) continue;
    uint32_t words[4] = {saved->copy.lock, saved->copy.move, saved->copy.move2, saved->copy.data};
    AddLearned(saved->slot, words);
  }
  TransEntry* slot = TransSlotA(root->side, root->key1);
  const TransEntry entry = LoadTransSlot(slot);
  uint32_t words[4] = {entry.lock, entry.move, entry.move2, entry.data};
  AddLearned(slot, words);
  // Refreshing runs after the additions, so a copy just taken from a saved principal variation
  // gives way to the slot's current words whenever the slot still holds the same position.
  RefreshLearned();
}
