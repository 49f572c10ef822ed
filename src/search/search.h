// The main alpha-beta search, with the globals the root sets.
#pragma once
#include <atomic>
#include <cstdint>
#include "board/position.h"

// Search bits of PlyState::flags, beside the in-check bit 0x400.
constexpr uint32_t ThreatFlag = 0x800;      // a mate threat was seen at the node
constexpr uint32_t HashUpperFlag = 0x1000;  // the table's entry is an upper bound
constexpr uint32_t HashLowerFlag = 0x2000;  // the table's entry is a lower bound
constexpr uint32_t SingularFlag = 0x4000;   // the best move was found singular
constexpr uint32_t SearchFlagBits = ThreatFlag | HashUpperFlag | HashLowerFlag | SingularFlag;

// A probe result of the tablebases: none.
constexpr int NoTablebaseScore = 30001;

int Search(Position* pos, PlyState* node, int alpha, int beta, int depth, int allowNull, int extensionCount);

// The moves of a split point in the tree (search/split_points.h), searched by one of its
// threads on its copy of the node.
struct SplitPoint;
void SearchSplitMoves(Position* pos, PlyState* node, SplitPoint* sp);

// Set by the root search before its threads start; read-only while they search. The limits
// of each iteration and the counters a search writes are the context's (Position::search).
extern int32_t RootBalance;            // White material - Black material at the root
extern int32_t RepetitionShift;        // 2 in endgame-like classes, else 1
// Tablebases: positions of at most TablebasePieceLimit men are probed (0: none); a capture
// or promotion is probed only while ply <= rootDepth - TablebaseDepthCut. The main search
// thread changes both during a search (giving the tables up, probing less deep); hits are
// counted per context (Position::search) for the reports.
extern std::atomic<int32_t> TablebasePieceLimit;
extern std::atomic<int32_t> TablebaseDepthCut;
// A tablebase result as a score from the side to move's view, one point nearer to zero than
// the mate it announces (so a found mate is preferred): mate in n moves 30000 - 2n, mated in
// n moves -29999 + 2n, checkmated -29999, draw 0; NoTablebaseScore for distances no table
// holds. A win and the loss after its best move score alike from either side, wherever a
// line's probe falls, so that lines ending at the two sides' probes compare exactly.
constexpr int MaxTablebaseMoves = 499;
int TablebaseScoreOfResult(int32_t result);
// The tablebase probe of a search position, its time added to TablebaseTime; a score as above
// or NoTablebaseScore. A side in check without a legal move scores as checkmated whatever the
// table holds.
int TimedTablebaseProbe(Position* pos, PlyState* node);
// A tablebase draw: +1 for the side with more material, -1 for the side with less, else 0.
int TablebaseDrawScore(const PlyState* node);


// History counters stay below this, far from the killer scores and the list end marker.
constexpr int32_t HistoryCap = 0x40000000;
// Adds to the side's history counter of the move's squares, saturating at +-HistoryCap.
void AddHistory(Position* pos, int side, Move move, int32_t amount);
