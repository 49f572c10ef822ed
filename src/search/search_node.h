// The state of one node of the main search, shared by the node itself and its side searches
// (null move, multi-cut and the verification searches): the node's frame, its search bits in
// the ply state, the split points above it and the stop test.
#pragma once
#include <atomic>
#include "board/piece_values.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "eval/pawn_structure.h"
#include "eval/prepare_root.h"
#include "search/search_control.h"
#include "search/trans_table.h"

// The chain of split points (search/threads/split_points.h) a search context searches moves
// below: a cut-off at any of them ends that context's work under it.
struct SplitLink {
  const SplitLink* parent = nullptr;  // the split point its owner searched moves of when it split
  std::atomic<int32_t> cutoff{0};
};

// True when a cut-off ended the split point or one it is nested in.
inline bool SplitCutOff(const SplitLink* link) {
  for (; link; link = link->parent)
    if (link->cutoff.load(std::memory_order_relaxed)) return true;
  return false;
}

// Search bits of PlyState::flags, beside the in-check bit 0x400.
constexpr uint32_t ThreatFlag = 0x800;      // a mate threat was seen at the node
constexpr uint32_t HashUpperFlag = 0x1000;  // the table's entry is an upper bound
constexpr uint32_t HashLowerFlag = 0x2000;  // the table's entry is a lower bound
constexpr uint32_t SingularFlag = 0x4000;   // the best move was found singular
constexpr uint32_t PlySearchBits = ThreatFlag | HashUpperFlag | HashLowerFlag | SingularFlag;

struct NodeFrame {
  int alpha, beta;
  int alphaIn;  // alpha as the node was entered
  int depth;
  int ext;             // from ComputeExtension
  int singularExt;     // 1 once the node is extended for a singular move
  int extensionCount;  // threat extensions on the line
  int lazy;            // lazyEval of the node
  int futilityBase;
  bool inCheck;
  bool fiftyPending;  // in check at the fifty-move limit: 0 with a legal move, else mated
  bool futile;        // moves that cannot reach alpha are not searched
  bool entryDeep;     // the table entry was trusted, deep enough and usable for a cut-off
  bool singularTest;  // the singular test may still run
  TransEntry entry;
  int bestScore;
  Move bestMove;
  Move multiCutSecond;  // the last move of a multi-cut, stored as the entry's second move
};

// Starts loading what the child after `move` reads first, its table slots, its
// evaluation-cache entry and, after a pawn move or capture, its pawn-table entry, while the
// move is still being tested and made. The rights in the prefetch are the node's (a move that
// changes them just misses). Castling and en passant are
// left to the child. A quiescence child reads table A only, so table B is left alone there.
inline void PrefetchChild(const Position* pos, const PlyState* node, Move move, bool quiesceChild = false) {
  if (move & (MoveCastle | MoveEnPassant | MoveNull)) return;
  const uint32_t key1 = ChildKey1(node, move);
  if (quiesceChild) __builtin_prefetch(TransSlotA(node->side ^ 1, key1));
  else PrefetchTransSlots(node->side ^ 1, key1);
  PrefetchEvaluation(node->side ^ 1, key1, node->flags, node->capturedKinds | CapturedKindBit[MoveCaptured(move)]);
  // A move that moves, promotes or takes a pawn leads to another pawn-table entry.
  const int mover = MovePiece(move), captured = MoveCaptured(move);
  if (!IsPawnCode(mover) && !IsPawnCode(captured)) return;
  uint32_t pawnKey1 = node->pawnKey1;
  if (IsPawnCode(mover)) pawnKey1 ^= ZobristKey1[mover][MoveFrom(move)];
  if (IsPawnCode(mover) && !MovePromotion(move)) pawnKey1 ^= ZobristKey1[mover][MoveTo(move)];
  if (IsPawnCode(captured)) pawnKey1 ^= ZobristKey1[captured][MoveTo(move)];
  PrefetchPawnEntry(pos, pawnKey1);
}

// A stop request, the end of the main thread's search (which only helpers are still in), a
// helper's own end, or a cut-off at a split point the context searches below.
inline bool SearchStopped(const Position* pos) {
  return (StopFlag.load(std::memory_order_relaxed) | HelpersStopFlag.load(std::memory_order_relaxed) |
          pos->search.abort) != 0 ||
         (pos->search.split && SplitCutOff(pos->search.split));
}
