// Position learning: the root search reports its events here, which decide whether the
// search that just ended is worth a record in the learning file; the records of the file read
// into the transposition table before a search; the engine's own learning file; and the
// learned entries kept in the table across the searches of infinite analysis.
#pragma once
#include <cstdint>
#include "board/position.h"

struct TransEntry;

// Appends the record of the search that just ended when it was learning-relevant and the
// Position Learning option is on. clockAllows: the target time exceeded 3000 ms, or the
// search ran without a clock; bestRepeats: the position after the best move is a
// repetition. reply is the expected reply (0 for none).
void StoreLearningTo(const char* path, Position* pos, PlyState* root, Move reply, int clockAllows, int bestRepeats);

// Learning-relevant searches: the root search reports its events, the mark decides
// whether StoreLearning writes a record.
void BeginLearningSearch(int rootLoaded);                               // rootLoaded: LoadLearning returned 1
void NoteLearningLine(Move best, int score, int depth, int boundKind);  // every PV report
void NoteFirstMoveResult(int depth, int score, int lower, int upper);   // first root move
void NoteRepeatedFail(int depth);  // the first move failed high or low a second time
void NoteNewBestMove(int depth);   // a later root move became best
void NoteIterationEnd(int depth, int score, int elapsedMs);
extern uint32_t LearningSearches;  // searches that began with BeginLearningSearch

// Reading a learning file into the transposition table before a search.

// With the Position Learning option on, writes the records of the file that match the
// settings and resemble the root into the transposition table; 1 when the root itself was
// found with a move and an expected reply, which then also goes into the table for the
// position after the move.
// The reading ends once the search clock passes deadlineMs, so that a large file cannot eat a
// short clock.
int LoadLearningFrom(const char* path, Position* pos, PlyState* root, int32_t deadlineMs);
// The best move of the root's record that the last load found (the last such record in
// the file), 0 when none: the root search orders it first in its first iteration.
Move LearnedRootMove();

// The engine's own learning file: its path, the trim at start-up, and loading and storing
// through it.

constexpr int LearningPathSize = 256;
// The engine's learning file: the engine directory and "kestrane.pl2", set at start-up, or
// a file a program names. Written only by SetLearningFile.
extern char LearningFilePath[LearningPathSize];
// Makes `path` the learning file; 0 (and no file in use) when it does not fit.
int SetLearningFile(const char* path);

void TrimLearningFile();    // at engine start: keeps the last records of an overgrown file
void DeleteLearningFile();  // "Clear PosLearning" (the caller also empties the learned list)
// LoadLearningFrom and StoreLearningTo on the engine's file.
int LoadLearning(Position* pos, PlyState* root, int32_t deadlineMs);
void StoreLearning(Position* pos, PlyState* root, Move reply, int clockAllows, int bestRepeats);

// The learned-entry list: transposition slots kept as permanent (generation 1) entries
// across the searches of infinite analysis.

constexpr int LearnedListSize = 5000;
constexpr int LearnedListDrop = 100;  // oldest entries dropped when the list is full

void ClearLearnedList();
// Lists the slot with a copy of its words (or replaces the copy of a listed slot) and
// marks the table entry generation 1.
void AddLearned(TransEntry* slot, const uint32_t words[4]);
void ReinsertLearned();  // writes every saved copy back into its slot
void RefreshLearned();   // updates the copies whose slots still hold the same position

// Search start: infinite analysis (fixed depth 99) puts its kept entries back, any other
// search empties the list.
void BeginLearnedEntries(int infiniteAnalysis);
// End of an infinite analysis: keeps the saved principal-variation entries and the root's
// table-A entry, then refreshes the list.
void KeepAnalysisEntries(const PlyState* root);
