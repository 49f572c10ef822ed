/*
 * Fills the board's lookup tables: the mapping between squares 1..64 and 0x88 coordinates,
 * zero-terminated target lists for kings, knights and pawn captures, slider walks that skip a
 * blocked ray in one lookup, beyond lists, line steps and kinds, file lists, bitmasks and the
 * Zobrist keys. BuildGeometryTables runs the builders in a fixed order because later builders read
 * earlier tables: all of them use Square88, and BuildLineKinds walks the target lists and
 * WalkStep. Square 0 is left zero or empty in every square-indexed table, so a 0 read from a list
 * or step also means "no square". Each builder clears or overwrites everything it writes.
 */
#include "board/geometry.h"

#include <cstring>

#include "base/types.h"

int8_t SquareColour[65];
uint8_t Square88[65];
// Indexed by piece code. White and black pieces of a kind share a bit, except pawns, whose capture
// direction differs. Codes 0, 4, 8 and 12 have no bits, so a LineKindOf test with them always
// fails.
const uint8_t AttackKindBits[16] = {0, 1, 2, 8, 0, 16, 32, 64, 0, 1, 4, 8, 0, 16, 32, 64};

// Eight targets at most, plus the 0 terminator; the pawn lists below hold two plus the terminator.
uint8_t KingTargets[65][9];
uint8_t KnightTargets[65][9];
uint8_t PawnCaptureTargets[2][65][3];
uint8_t WalkStep[3][65][65][2];
const uint8_t* BeyondList[65][65];
int8_t StepBetween[65][65];
// 0x88 differences run from -119 (a1 minus h8) to 119 (h8 minus a1). One difference names the same
// vector from every origin, so 239 entries cover every pair of squares.
uint8_t LineKinds[239];
uint8_t PawnAhead[2][65];
uint8_t FileSquares[9][9];
uint64_t SquareMask[65];
uint64_t FileMask[9];
uint64_t RanksTwoThreeMask;
uint64_t RanksSixSevenMask;

namespace {

// The same step in both coordinate systems: offset88 detects the board edge, step is added to
// square numbers. For example, up-left is 15 in 0x88 and 7 in square numbers.
struct Direction {
  int offset88;  // 0x88 offset
  int step;      // square-number step
};

// Queen directions in walk order; the rook and bishop sets are subsets in the same order.
constexpr Direction QueenDirections[8] = {{15, 7}, {16, 8}, {17, 9}, {1, 1}, {-15, -7}, {-16, -8}, {-17, -9}, {-1, -1}};
// Indices into QueenDirections: the odd entries are the orthogonal steps and the even entries the
// diagonal ones.
constexpr int RookDirections[4] = {1, 3, 5, 7};
constexpr int BishopDirections[4] = {0, 2, 4, 6};

// 0x88 offsets; for example, knight offset 33 is two ranks up and one file right.
constexpr int KingOffsets[8] = {-1, -17, -16, -15, 1, 17, 16, 15};
constexpr int KnightOffsets[8] = {-18, -14, -33, -31, 18, 14, 33, 31};

// Beyond lists live here: per origin and queen direction, up to seven squares and a 0.
uint8_t BeyondStore[65][8][8];
// A list holding only the terminator, shared by every pair of squares that are not on a common
// line.
const uint8_t EmptySquareList[1] = {0};

// For example, 0x34 (52) gives 3 * 8 + 4 + 1 = 29, which is e4.
int SquareFrom88(int x88) { return (x88 >> 4) * 8 + (x88 & 7) + 1; }
// A step off the a- or h-file sets bit 0x08, a step past rank 8 sets bit 0x80, and a step below
// rank 1 goes negative.
bool OnBoard88(int x88) { return x88 >= 0 && (x88 & 0x88) == 0; }

// Writes the on-board targets in offset order, then a 0, so the list needs count + 1 bytes. A king
// on a1 gets only b1, b2 and a2.
void FillTargets(uint8_t* list, int sq, const int* offsets, int count) {
  int n = 0;
  for (int i = 0; i < count; i++) {
    int t = Square88[sq] + offsets[i];
    if (OnBoard88(t)) list[n++] = uint8_t(SquareFrom88(t));
  }
  list[n] = 0;
}

// The walk of one kind from one origin, as the list of its non-empty rays.
struct Walk {
  // Rows are packed: only rays with at least one square get a row, and rays counts them.
  uint8_t ray[8][8];
  int length[8];
  int rays;
};

// Rook and bishop walks take their four direction indices and the queen walk takes all eight in
// table order. Rays that leave the board at once are dropped; a rook on a1 keeps only the up and
// right rays.
void CollectWalk(int kind, int origin, Walk* walk) {
  const int* dirs = kind == RookWalk ? RookDirections : BishopDirections;
  int count = kind == QueenWalk ? 8 : 4;
  walk->rays = 0;
  for (int i = 0; i < count; i++) {
    int d = kind == QueenWalk ? i : dirs[i];
    int n = 0;
    for (int t = Square88[origin] + QueenDirections[d].offset88; OnBoard88(t); t += QueenDirections[d].offset88)
      walk->ray[walk->rays][n++] = uint8_t(SquareFrom88(t));
    if (n > 0) walk->length[walk->rays++] = n;
  }
}

}  // namespace

void BuildSquareTables() {
  SquareColour[0] = 0;
  Square88[0] = 0;
  for (int sq = 1; sq <= 64; sq++) {
    // e4 gives 5 + 4 = 9, which is odd, so e4 gets 0.
    SquareColour[sq] = int8_t((FileOf(sq) + RankOf(sq)) % 2 == 0);
    Square88[sq] = uint8_t(16 * (RankOf(sq) - 1) + FileOf(sq) - 1);
  }
}

void BuildTargetLists() {
  std::memset(KingTargets, 0, sizeof KingTargets);
  std::memset(KnightTargets, 0, sizeof KnightTargets);
  std::memset(PawnCaptureTargets, 0, sizeof PawnCaptureTargets);
  constexpr int WhitePawnOffsets[2] = {17, 15};
  constexpr int BlackPawnOffsets[2] = {-17, -15};
  for (int sq = 1; sq <= 64; sq++) {
    FillTargets(KingTargets[sq], sq, KingOffsets, 8);
    FillTargets(KnightTargets[sq], sq, KnightOffsets, 8);
    // Pawn captures are built only for ranks 2 to 7; the rank 1 and rank 8 rows keep the zeros
    // from the memset, which are empty lists.
    if (sq >= 9 && sq <= 56) {
      FillTargets(PawnCaptureTargets[White][sq], sq, WhitePawnOffsets, 2);
      FillTargets(PawnCaptureTargets[Black][sq], sq, BlackPawnOffsets, 2);
    }
  }
}

// Threads each origin's walk into one chain. For a rook on a1 the chain is a2 to a8, then b1 to
// h1. WalkStep[RookWalk][1][1][0] is a2 (9), a8's [0] is b1 (2), a2's [1] is b1, and h1's [0] is
// 0.
void BuildSliderWalks() {
  std::memset(WalkStep, 0, sizeof WalkStep);
  Walk walk;
  for (int kind = 0; kind < 3; kind++) {
    for (int o = 1; o <= 64; o++) {
      CollectWalk(kind, o, &walk);
      int previous = o;
      for (int r = 0; r < walk.rays; r++) {
        for (int i = 0; i < walk.length[r]; i++) {
          // Each square's [0] is the next square of the chain, so the last square of ray r leads
          // to the first square of ray r + 1.
          WalkStep[kind][o][previous][0] = walk.ray[r][i];
          previous = walk.ray[r][i];
        }
      }
      // The squares of the last ray get no [1]. They keep the 0 from the memset, so a blocker on
      // the last ray ends the walk.
      for (int r = 0; r + 1 < walk.rays; r++)
        for (int i = 0; i < walk.length[r]; i++) WalkStep[kind][o][walk.ray[r][i]][1] = walk.ray[r + 1][0];
    }
  }
}

// Example: origin c3 (19) and e5 (37) lie on the up-right diagonal, so BeyondList[19][37] points
// to {b2 (10), a1 (1), 0}.
void BuildBeyondLists() {
  std::memset(BeyondStore, 0, sizeof BeyondStore);
  for (int o = 0; o <= 64; o++)
    for (int a = 0; a <= 64; a++) BeyondList[o][a] = EmptySquareList;
  for (int o = 1; o <= 64; o++) {
    for (int d = 0; d < 8; d++) {
      int offset = QueenDirections[d].offset88;
      // Skips a direction with no square ahead, since no a could point along it.
      if (!OnBoard88(Square88[o] + offset)) continue;
      int n = 0;
      // The squares behind o, opposite to d, nearest first.
      for (int t = Square88[o] - offset; OnBoard88(t); t -= offset) BeyondStore[o][d][n++] = uint8_t(SquareFrom88(t));
      BeyondStore[o][d][n] = 0;
      // Every square ahead of o in direction d shares the one stored list.
      for (int t = Square88[o] + offset; OnBoard88(t); t += offset) BeyondList[o][SquareFrom88(t)] = BeyondStore[o][d];
    }
  }
}

void BuildPawnAhead() {
  std::memset(PawnAhead, 0, sizeof PawnAhead);
  // Squares with no square ahead, rank 8 for white and rank 1 for black, keep 0.
  for (int sq = 1; sq <= 56; sq++) PawnAhead[White][sq] = uint8_t(sq + 8);
  for (int sq = 9; sq <= 64; sq++) PawnAhead[Black][sq] = uint8_t(sq - 8);
}

// Every square of a queen ray from the origin gets the ray's square step.
void BuildStepBetween() {
  // Example: a1 to h8 gives 9 and h8 to a1 gives -9. A knight's pair such as b1 and a3 keeps 0.
  std::memset(StepBetween, 0, sizeof StepBetween);
  for (int o = 1; o <= 64; o++)
    for (const Direction& d : QueenDirections)
      for (int t = Square88[o] + d.offset88; OnBoard88(t); t += d.offset88)
        StepBetween[o][SquareFrom88(t)] = int8_t(d.step);
}

// Reads the target lists of e4 and the rook and bishop walks of every square.
void BuildLineKinds() {
  std::memset(LineKinds, 0, sizeof LineKinds);
  // From e4 every king, knight and pawn-capture target is on the board, so this one origin yields
  // every short-range vector.
  const int e4 = SquareOf(5, 4);
  // Example: e4 to f5 is a difference of 17, index 136. It collects king 1, white pawn 2, and from
  // the walks below bishop 0x10 and queen 0x40.
  for (const uint8_t* t = KingTargets[e4]; *t; t++) LineKinds[Square88[*t] - Square88[e4] + 119] |= 1;
  for (const uint8_t* t = KnightTargets[e4]; *t; t++) LineKinds[Square88[*t] - Square88[e4] + 119] |= 8;
  for (const uint8_t* t = PawnCaptureTargets[White][e4]; *t; t++) LineKinds[Square88[*t] - Square88[e4] + 119] |= 2;
  for (const uint8_t* t = PawnCaptureTargets[Black][e4]; *t; t++) LineKinds[Square88[*t] - Square88[e4] + 119] |= 4;
  // Slider bits come from every origin, so each rook or bishop vector of every length is recorded.
  for (int o = 1; o <= 64; o++) {
    for (int s = WalkStep[RookWalk][o][o][0]; s != 0; s = WalkStep[RookWalk][o][s][0])
      LineKinds[Square88[s] - Square88[o] + 119] |= 0x20 | 0x40;
    for (int s = WalkStep[BishopWalk][o][o][0]; s != 0; s = WalkStep[BishopWalk][o][s][0])
      LineKinds[Square88[s] - Square88[o] + 119] |= 0x10 | 0x40;
  }
}

void BuildFileSquares() {
  // Row 0 and column 8 of each row stay 0; column 8 is the terminator.
  std::memset(FileSquares, 0, sizeof FileSquares);
  for (int file = 1; file <= 8; file++)
    for (int rank = 1; rank <= 8; rank++) FileSquares[file][rank - 1] = uint8_t(SquareOf(file, rank));
}

void BuildMasks() {
  SquareMask[0] = 0;
  // Bit sq - 1, so a1 is bit 0 and h8 is bit 63.
  for (int sq = 1; sq <= 64; sq++) SquareMask[sq] = uint64_t(1) << (sq - 1);
  FileMask[0] = 0;
  for (int file = 1; file <= 8; file++) {
    FileMask[file] = 0;
    for (int rank = 1; rank <= 8; rank++) FileMask[file] |= SquareMask[SquareOf(file, rank)];
  }
  RanksTwoThreeMask = 0;
  RanksSixSevenMask = 0;
  // Rank r holds squares 8r - 7 to 8r, so 9..24 are ranks 2 and 3 and 41..56 are ranks 6 and 7.
  for (int sq = 9; sq <= 24; sq++) RanksTwoThreeMask |= SquareMask[sq];
  for (int sq = 41; sq <= 56; sq++) RanksSixSevenMask |= SquareMask[sq];
}

void BuildGeometryTables() {
  BuildSquareTables();
  BuildTargetLists();
  BuildSliderWalks();
  BuildBeyondLists();
  BuildPawnAhead();
  BuildStepBetween();
  BuildLineKinds();
  BuildFileSquares();
  BuildMasks();
  // Last, so that a rebuild also restarts the key sequence from its seed.
  BuildZobristKeys();
}

// The tables are ready before any code of the program or its tests runs; the start-up
// sequence builds them again with identical contents.
[[maybe_unused]] static const bool GeometryBuiltAtLoad = (BuildGeometryTables(), true);

// These arrays have no initializer, so they are zero before any dynamic initialization, and the
// fill done earlier by GeometryBuiltAtLoad stays in place.
uint32_t ZobristKey1[16][65];
uint32_t ZobristKey2[16][65];

namespace {

// splitmix64 from a fixed seed: the keys are the same in every build, so keys stored in
// files stay comparable.
uint64_t NextRandom(uint64_t* state) {
  uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

// The state restarts from the seed on every call. One 64-bit draw is taken per code and square,
// codes outer and squares inner, and split into a low half for key 1 and a high half for key 2;
// swapping the loops would change every key. Code 0 rows draw values too.
void BuildZobristKeys() {
  uint64_t state = 0x4B65737472616E65ull;
  for (int code = 0; code < 16; code++) {
    ZobristKey1[code][0] = 0;
    ZobristKey2[code][0] = 0;
    for (int sq = 1; sq <= 64; sq++) {
      uint64_t r = NextRandom(&state);
      ZobristKey1[code][sq] = uint32_t(r);
      ZobristKey2[code][sq] = uint32_t(r >> 32);
    }
  }
}

// The XOR of both halves over every piece. An empty board gives (0, 0) and codes outside 1..15 are
// skipped. Because this is an XOR, it matches the incremental toggles of MakeMove's XorPiece,
// which StateIsOk checks against it.
void ComputeKeys(const int8_t board[65], uint32_t* key1, uint32_t* key2) {
  uint32_t k1 = 0, k2 = 0;
  for (int sq = 1; sq <= 64; sq++) {
    int code = board[sq];
    if (code <= 0 || code > 15) continue;
    k1 ^= ZobristKey1[code][sq];
    k2 ^= ZobristKey2[code][sq];
  }
  *key1 = k1;
  *key2 = k2;
}

void ComputePawnKeys(const int8_t board[65], uint32_t* key1, uint32_t* key2) {
  uint32_t k1 = 0, k2 = 1;
  for (int sq = 1; sq <= 64; sq++) {
    int code = board[sq];
    // Codes 2 and 10 are the two pawn codes, as AttackKindBits marks them.
    if (code != 2 && code != 10) continue;
    k1 ^= ZobristKey1[code][sq];
    k2 ^= ZobristKey2[code][sq];
  }
  *key1 = k1;
  *key2 = k2;
}
