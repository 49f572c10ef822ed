/*
 * Reads the records of a learning file into the transposition table before a search.
 * LoadLearningFrom counts the records and fills a LearningLoad with the root, its piece count and
 * the settings signature. It then reads at most the last TransSize/2 records, passing each to
 * LoadRecord while BeforeDeadline holds. LoadRecord drops records whose settings, piece count or
 * board stray too far from the root, checks the rest and writes each into a table-A slot. The
 * root's own record with a sound reply also writes the reply into the entry of the position after
 * the best move.
 */
#include "board/option_values.h"
#include "search/learning_load.h"
#include "search/learning_check.h"
#include "search/learning_file.h"
#include "search/settings_signature.h"
#include "search/time_control.h"
#include "search/trans_table.h"

constexpr int MaxPieceSurplus = 10;   // the root may have up to this many more pieces
// A record is loaded only when at most this many of its 64 squares differ from the root's.
constexpr int MaxDifferingSquares = 28;

// State shared by every LoadRecord call of one load: the root data set by LoadLearningFrom, and
// the root verdict and child keys that LoadRecord writes.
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
  // Generation 1 marks a permanent entry: it is left in place and the learned entry is not
  // written.
  if (EntryGeneration(old) == 1) return;
  // An all-zero slot counts as empty and is simply overwritten.
  int empty = !old.lock && !old.move && !old.move2 && !old.data;
  // Only an entry of another position moves to table B, replacing whatever is there; an entry with
  // the same key2 is overwritten by the learned one.
  if (!empty && EntryKey(old) != key2) StoreTransSlot(TransSlotB(side, key1), old);
  WriteTransEntry(a, key2, move, 0, data);
}

// The child is scored from the opponent's side, so an upper bound on the record's score becomes a
// lower bound on its negation; 0 stays 0.
static uint32_t ReversedBound(uint8_t bound) {
  if (bound == LearnedUpperBound) return LearnedLowerBound;
  if (bound == LearnedLowerBound) return LearnedUpperBound;
  return 0;
}

static void LoadRecord(const LearningRecord* record, void* context) {
  LearningLoad* load = static_cast<LearningLoad*>(context);
  if (record->signature != load->signature) return;
  if (PreferOpenPositions && record->side != load->root->side) return;
  // With 20 pieces at the root, records of 10 to 20 pieces pass: 9 is too few (20 > 9 + 10), and
  // 21 is more than the root has.
  if (load->pieces < record->pieceCount || load->pieces > record->pieceCount + MaxPieceSurplus) return;
  int differing = 0, pieces = 0;
  for (int sq = 1; sq <= 64; sq++) {
    differing += record->board[sq] != load->pos->board[sq];
    pieces += record->board[sq] != 0;
  }
  // The pieces counted on the board must match the stored pieceCount, or the record is dropped.
  if (differing > MaxDifferingSquares || pieces != record->pieceCount) return;
  if (!LearningRecordFieldsAreSound(record) || !LearnedMoveIsSound(record)) return;

  PlaceLearnedEntry(record->side, record->slotKey, record->lock, record->bestMove,
                    LearnedEntryWord3(record));

  const PlyState* root = load->root;
  int isRoot = differing == 0 && record->slotKey == root->key1 && record->lock == root->key2 &&
               record->side == root->side;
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
  // One ply deeper with the score negated: a record of depth 12, score 35, lower bound gives the
  // child depth 11, score -35, upper bound.
  int childDepth = record->depth - 1;
  uint32_t data = PackTransData(-record->score, childDepth, ReversedBound(record->bound));
  PlaceLearnedEntry(record->side ^ 1, load->childKey1, load->childKey2, record->reply, data);
}

static Move LearnedMove;

Move LearnedRootMove() { return LearnedMove; }

// INT32_MAX means no clock: the whole file is read.
static bool BeforeDeadline(void* context) {
  const int32_t deadline = static_cast<const LearningLoad*>(context)->deadlineMs;
  return deadline == INT32_MAX || ElapsedMs() < deadline;
}

int LoadLearningFrom(const char* path, Position* pos, PlyState* root, int32_t deadlineMs) {
  // Cleared first, so that an early return leaves no move from an earlier load.
  LearnedMove = 0;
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
  // With 1000 records and TransSize/2 of 300, reading starts at record 700; a smaller file is read
  // from record 0.
  int64_t first = count - int64_t(TransSize / 2);
  ReadLearningRecords(path, first < 0 ? 0 : first, LoadRecord, &load, BeforeDeadline);
  LearnedMove = load.rootMove;
  return load.rootFound;
}
