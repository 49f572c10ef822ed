// Positions of a record's material for the index tests: the pieces of a record, the board
// symmetries a record's index uses, square lists in the routines' format, and the two checks
// every index routine must pass, run exhaustively or on samples.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "tablebase/endgame_table.h"
#include "tbgen/index_count.h"

struct TbTestPiece {
  int side, kind;  // kind 0 for the king
};

struct TbTestPosition {
  int32_t white[24], black[24], ep;
};

// Kings first, then every piece of the record's name, White's before Black's.
inline std::vector<TbTestPiece> RecordPieces(int record) {
  static const char letters[] = "kpnbrq";
  std::vector<TbTestPiece> pieces = {{0, 0}, {1, 0}};
  int side = -1;
  for (const char* p = EndgameTable[record].name; *p; p++) {
    if (*p == 'k') {
      side++;
      continue;
    }
    pieces.push_back({side, int(strchr(letters, *p) - letters)});
  }
  return pieces;
}

inline bool RecordHasPawns(int record) { return strchr(EndgameTable[record].name, 'p') != nullptr; }

// Square lists from squares given in RecordPieces order.
inline TbTestPosition MakePosition(const std::vector<TbTestPiece>& pieces, const int* squares, int ep = TbNoEnPassant) {
  TbTestPosition p;
  for (int i = 0; i < 24; i++) p.white[i] = p.black[i] = 0;
  int used[2][6] = {};
  for (size_t i = 0; i < pieces.size(); i++) {
    int32_t* list = pieces[i].side == 0 ? p.white : p.black;
    int kind = pieces[i].kind;
    list[kind == 0 ? 0 : 4 * kind + used[pieces[i].side][kind]++] = squares[i];
  }
  p.ep = ep;
  return p;
}

// What the symmetry check needs to know of a record: its piece counts per side and kind.
struct TbRecordShape {
  int record, counts[2][6], symmetries;
};

inline TbRecordShape ShapeOfRecord(int record) {
  TbRecordShape r{record, {}, RecordHasPawns(record) ? 2 : 8};
  for (auto& pc : RecordPieces(record)) r.counts[pc.side][pc.kind]++;
  return r;
}

inline int MapSquare(int sq, int symmetry) {
  int file = sq & 7, rank = sq >> 3;
  if (symmetry & 1) file = 7 - file;
  if (symmetry & 2) rank = 7 - rank;
  if (symmetry & 4) std::swap(file, rank);
  return rank * 8 + file;
}

// Whether the pieces of p moved by `symmetry` stand where the pieces of q stand.
inline bool SameImage(const TbRecordShape& r, const TbTestPosition& p, const TbTestPosition& q, int symmetry) {
  const int32_t* from[2] = {p.white, p.black};
  const int32_t* to[2] = {q.white, q.black};
  for (int side = 0; side < 2; side++) {
    if (MapSquare(from[side][0], symmetry) != to[side][0]) return false;
    for (int kind = 1; kind < 6; kind++) {
      int n = r.counts[side][kind];
      for (int j = 0; j < n; j++) {
        int sq = MapSquare(from[side][4 * kind + j], symmetry);
        bool found = false;
        for (int k = 0; k < n; k++) found |= to[side][4 * kind + k] == sq;
        if (!found) return false;
      }
    }
  }
  int ep = p.ep == TbNoEnPassant ? p.ep : MapSquare(p.ep, symmetry);
  return ep == q.ep;
}

// Whether q is p under one of the symmetries of the record's index (all eight board
// symmetries without pawns, the file mirror with pawns).
inline bool SameUpToSymmetry(const TbRecordShape& r, const TbTestPosition& p, const TbTestPosition& q) {
  for (int sym = 0; sym < r.symmetries; sym++)
    if (SameImage(r, p, q, sym)) return true;
  return false;
}

inline uint64_t IndexOf(int record, int side, const TbTestPosition& p, int flip = 0) {
  const EndgameRecord& r = EndgameTable[record];
  return (side == 0 ? r.indexWhite : r.indexBlack)(p.white, p.black, p.ep, flip);
}

inline uint64_t RecordCount(int record, int side) {
  return side == 0 ? EndgameTable[record].countWhite : EndgameTable[record].countBlack;
}

// Random squares for the record's pieces: pawns on ranks 2-7, the others anywhere. With
// `enPassantSide` 0 or 1, the other side's pawns stand half the time on the rank that a double
// step reaches, so that `enPassantSide` may often take en passant.
inline void RandomSquares(const std::vector<TbTestPiece>& pieces, int enPassantSide, std::mt19937_64& rng,
                          int squares[8]) {
  for (size_t i = 0; i < pieces.size() && i < 8; i++) {
    bool pawn = pieces[i].kind == TbPawn;
    squares[i] = pawn ? int(8 + rng() % 48) : int(rng() % 64);
    if (pawn && enPassantSide >= 0 && pieces[i].side != enPassantSide && rng() % 2)
      squares[i] = (enPassantSide == 0 ? 32 : 24) + int(rng() % 8);
  }
}

// A random legal position of the record with `side` to move (without en passant).
inline TbTestPosition RandomLegalPosition(int record, int side, std::mt19937_64& rng) {
  auto pieces = RecordPieces(record);
  int squares[8] = {};
  for (;;) {
    RandomSquares(pieces, -1, rng, squares);
    TbTestPosition p = MakePosition(pieces, squares);
    if (TbPositionIsLegal(record, side, p.white, p.black, p.ep)) return p;
  }
}

// A random legal position of the record with `side` to move in which `side` may take en
// passant (the record must have pawns on both sides).
inline TbTestPosition RandomEnPassantPosition(int record, int side, std::mt19937_64& rng) {
  auto pieces = RecordPieces(record);
  int squares[8] = {};
  for (;;) {
    RandomSquares(pieces, side, rng, squares);
    for (size_t i = 0; i < pieces.size() && i < 8; i++) {
      if (pieces[i].kind != TbPawn || pieces[i].side == side) continue;
      TbTestPosition p = MakePosition(pieces, squares, squares[i] + (side == 0 ? 8 : -8));
      if (TbPositionIsLegal(record, side, p.white, p.black, p.ep)) return p;
    }
  }
}

// The two checks every index routine must pass, run exhaustively or on samples.
// Checks one legal position: inside the range, and the index's position is one of its images.
// Returns the index, or TbNoIndex after reporting a failure.
inline uint64_t CheckOnePosition(const TbRecordShape& shape, int side, const TbTestPosition& p, int& failures) {
  uint64_t count = RecordCount(shape.record, side);
  uint64_t index = IndexOf(shape.record, side, p);
  TbTestPosition q;
  bool ok = index < count && TbIndexToPosition(shape.record, side, index, q.white, q.black, &q.ep) &&
            SameUpToSymmetry(shape, p, q);
  if (!ok) {
    if (failures++ < 5)
      ADD_FAILURE() << EndgameTable[shape.record].name << " side " << side << " index " << index << " kings "
                    << p.white[0] << " " << p.black[0] << " ep " << p.ep;
    return TbNoIndex;
  }
  return index;
}

// Every legal position (and every legal en-passant position) of a record's side: inside the
// range, and sharing its index only with its images. Then every index of the range: its
// position (when it has one) is an image of the positions that reached it, an index whose
// position is legal was reached, and without pawns every index has a position.
inline void CheckRecordSideExhaustively(int record, int side) {
  TbRecordShape shape = ShapeOfRecord(record);
  auto pieces = RecordPieces(record);
  const char* name = EndgameTable[record].name;
  uint64_t count = RecordCount(record, side);
  // Per index the first position that reached it: six bits per square, then the ep square.
  constexpr uint64_t None = ~uint64_t(0);
  std::vector<uint64_t> first(count, None);
  int failures = 0;
  int squares[8] = {};
  size_t n = pieces.size();
  auto pack = [&](int ep) {
    uint64_t packed = uint64_t(ep);
    for (size_t i = 0; i < n; i++) packed = packed << 6 | uint64_t(squares[i]);
    return packed;
  };
  auto unpack = [&](uint64_t packed) {
    int sq[8];
    for (size_t i = n; i-- > 0;) {
      sq[i] = int(packed & 63);
      packed >>= 6;
    }
    return MakePosition(pieces, sq, int(packed));
  };
  auto fail = [&](const char* what, uint64_t index) {
    if (failures++ < 5) ADD_FAILURE() << name << " side " << side << ": " << what << " " << index;
  };
  auto visit = [&](const TbTestPosition& p) {
    if (!TbPositionIsLegal(record, side, p.white, p.black, p.ep)) return;
    uint64_t index = IndexOf(record, side, p);
    if (index >= count) return fail("outside the range", index);
    if (first[index] == None) first[index] = pack(p.ep);
    else if (!SameUpToSymmetry(shape, unpack(first[index]), p)) fail("shared index", index);
  };
  bool bothPawns = shape.counts[0][TbPawn] > 0 && shape.counts[1][TbPawn] > 0;
  auto visitWithEnPassant = [&](const TbTestPosition& base) {
    visit(base);
    if (!bothPawns) return;
    // Every pawn of the side not to move that may just have advanced two squares.
    const int32_t* theirs = side == 0 ? base.black : base.white;
    for (int j = 0; j < shape.counts[1 - side][TbPawn]; j++) {
      TbTestPosition p = base;
      p.ep = theirs[4 * TbPawn + j] + (side == 0 ? 8 : -8);
      visit(p);
    }
  };
  // Squares piece by piece; alike pieces in increasing order so each position comes once.
  auto place = [&](auto&& self, size_t i) -> void {
    if (i >= n || i >= 8) {
      visitWithEnPassant(MakePosition(pieces, squares));
      return;
    }
    bool alike = i > 2 && pieces[i].side == pieces[i - 1].side && pieces[i].kind == pieces[i - 1].kind;
    int low = pieces[i].kind == TbPawn ? 8 : 0, high = pieces[i].kind == TbPawn ? 55 : 63;
    if (alike && squares[i - 1] + 1 > low) low = squares[i - 1] + 1;
    for (int sq = low; sq <= high; sq++) {
      bool free = true;
      for (size_t j = 0; j < i; j++) free &= squares[j] != sq;
      if (!free) continue;
      squares[i] = sq;
      self(self, i + 1);
    }
  };
  place(place, 0);
  bool pawns = RecordHasPawns(record);
  for (uint64_t index = 0; index < count; index++) {
    TbTestPosition q;
    bool found = TbIndexToPosition(record, side, index, q.white, q.black, &q.ep);
    if (!found) {
      if (first[index] != None) fail("reached index without a position", index);
      if (!pawns) fail("index without a position", index);
    } else if (first[index] != None) {
      if (!SameUpToSymmetry(shape, unpack(first[index]), q)) fail("decoded elsewhere", index);
    } else if (TbPositionIsLegal(record, side, q.white, q.black, q.ep)) {
      fail("legal position not reached", index);
    }
  }
  if (first[count - 1] == None) fail("last index not reached", count - 1);
}

// Random legal positions, and random indexes of the range.
inline void CheckRecordSideSampled(int record, int side, int positions, int indexes) {
  TbRecordShape shape = ShapeOfRecord(record);
  std::mt19937_64 rng(uint64_t(record) * 2 + uint64_t(side));
  uint64_t count = RecordCount(record, side);
  int failures = 0;
  for (int n = 0; n < positions; n++) CheckOnePosition(shape, side, RandomLegalPosition(record, side, rng), failures);
  if (shape.counts[0][TbPawn] > 0 && shape.counts[1][TbPawn] > 0) {
    for (int n = 0; n < positions / 4; n++) {
      TbTestPosition p = RandomEnPassantPosition(record, side, rng);
      uint64_t index = CheckOnePosition(shape, side, p, failures);
      if (index != TbNoIndex && index < TbNormalIndexCount(record, side) && failures++ < 5)
        ADD_FAILURE() << EndgameTable[record].name << " en passant in the normal area " << index;
    }
  }
  bool pawns = RecordHasPawns(record);
  for (int n = 0; n < indexes; n++) {
    uint64_t index = rng() % count;
    TbTestPosition q;
    bool found = TbIndexToPosition(record, side, index, q.white, q.black, &q.ep);
    if (!pawns) { EXPECT_TRUE(found) << EndgameTable[record].name << " index " << index; }
    if (found) { EXPECT_EQ(IndexOf(record, side, q), index) << EndgameTable[record].name; }
  }
  // The last index holds a legal position.
  TbTestPosition last;
  ASSERT_TRUE(TbIndexToPosition(record, side, count - 1, last.white, last.black, &last.ep))
      << EndgameTable[record].name;
  EXPECT_TRUE(TbPositionIsLegal(record, side, last.white, last.black, last.ep)) << EndgameTable[record].name;
}
