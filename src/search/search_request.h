// What one search is asked to do: the limits of a "go" (or of the host's time functions), the
// root moves it may play and the number of lines. Every limit given applies at once; the
// search ends at the first one reached.
#pragma once
#include <cstdint>

#include "base/types.h"

constexpr int SearchMovesCapacity = 256;

// Which limits a request gives.
enum SearchLimit : uint32_t {
  LimitWhiteTime = 1 << 0,
  LimitBlackTime = 1 << 1,
  LimitMovesToGo = 1 << 2,
  LimitMoveTime = 1 << 3,
  LimitDepth = 1 << 4,
  LimitNodes = 1 << 5,
  LimitMate = 1 << 6,
};
// The limits that end a search by themselves (an increment or moves to go alone do not).
constexpr uint32_t EndingLimits = LimitWhiteTime | LimitBlackTime | LimitMoveTime | LimitDepth | LimitNodes | LimitMate;

struct SearchRequest {
  uint32_t given;                             // SearchLimit bits
  int32_t time[2];                            // each side's clock (White 0, Black 1), ms; never negative
  int32_t increment[2];                       // ms per move; never negative
  int32_t movesToGo;                          // moves to the next time control; 0 for none
  int32_t moveTime;                           // ms, at least 1
  int32_t depth;                              // iterations, 1 to 99
  int64_t nodes;                              // at least 1
  int32_t mate;                               // moves, at least 1: the search ends once such a mate is proven
  bool infinite;                              // no clock or move time ends it; only stop (or the other limits)
  bool ponder;                                // starts pondering on the expected reply
  int32_t lines;                              // principal variations to report, at least 1
  Move searchMoves[SearchMovesCapacity + 1];  // zero-terminated; empty: every legal move
};

inline bool HasLimit(const SearchRequest& request, uint32_t limit) { return (request.given & limit) != 0; }
inline uint32_t ClockLimitOf(int side) { return side == 0 ? LimitWhiteTime : LimitBlackTime; }

// A search until stopped: what a bare "go" asks for.
inline SearchRequest InfiniteRequest() {
  SearchRequest request{};
  request.infinite = true;
  request.lines = 1;
  return request;
}

// A search of `depth` iterations: the engine's request until a host sets a time control.
inline SearchRequest DepthRequest(int32_t depth) {
  SearchRequest request{};
  request.given = LimitDepth;
  request.depth = depth;
  request.lines = 1;
  return request;
}
