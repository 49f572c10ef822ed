// The telling members' index formulas written out term by term, against the routines, on
// random legal positions already in the index's canonical orientation (the side to move's
// king in the a1-d1-d4 triangle, with the other king on or below the diagonal when it stands
// on it; with pawns, on files a-d).
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <random>

#include "tablebase/endgame_table.h"
#include "tablebase/index_positions.h"
#include "tablebase/index_tables.h"

namespace {

// Counts the `others` below sq. sq minus this count is sq's number among the free squares: sq 10
// with others {3, 40} gives 9.
int Lower(int sq, std::initializer_list<int> others) {
  int n = 0;
  for (int o : others) n += o < sq;
  return n;
}

// Numbers an unordered pair by its larger member first: (2,5) gives 5*4/2 + 2 = 12. The two values
// must differ.
uint64_t Pair2(int a, int b) {
  if (a > b) std::swap(a, b);
  return uint64_t(b) * uint64_t(b - 1) / 2 + uint64_t(a);
}

// The formulas apply no symmetry, so only positions already in canonical orientation can be
// compared.
bool Canonical(int record, int side, const TbTestPosition& p) {
  int own = side == 0 ? p.white[0] : p.black[0], other = side == 0 ? p.black[0] : p.white[0];
  if (RecordHasPawns(record)) return (own & 7) < 4;
  return TbTriangle[own] && (TbOffDiagonal[own] || TbOnOrBelow[other]);
}

using Formula = std::function<uint64_t(const int32_t* w, const int32_t* b)>;

// The tables are built before any index is taken. The generator is seeded by the record number, so
// every run draws the same 2000 positions, and positions not in canonical orientation are drawn
// again. ASSERT stops at the first mismatch.
void CheckFormula(const char* name, int side, const Formula& formula) {
  BuildTablebaseIndex();
  int record = EndgameRecordByName(name);
  std::mt19937_64 rng{uint64_t(record)};
  for (int n = 0; n < 2000; n++) {
    TbTestPosition p;
    do p = RandomLegalPosition(record, side, rng);
    while (!Canonical(record, side, p));
    ASSERT_EQ(IndexOf(record, side, p), formula(p.white, p.black)) << name << " side " << side;
  }
}

// Offsets into a side's square array: four slots per piece kind, and the second piece of a kind
// sits at +1.
constexpr int K = 0, P = 4, N = 8, R = 16, Q = 20;

TEST(TbIndexFormula, KrkBlack) {
  CheckFormula("krk", 1, [](const int32_t* w, const int32_t* b) {
    // Black to move: the king pair's number times 62 rook squares, which are 64 minus the two
    // kings. The rook's square is lowered by each king below it.
    return TbPawnlessPair[b[K]][w[K]] * 62u + uint64_t(w[R] - Lower(w[R], {b[K], w[K]}));
  });
}

TEST(TbIndexFormula, KrkWhite) {
  CheckFormula("krk", 0, [](const int32_t* w, const int32_t* b) {
    // White to move: the offset of this king pair plus the rook's placement number, less one when
    // the white king stands below the rook.
    return TbPlacementOffsets(false, PlaceRook, 1)[TbPawnlessPair[w[K]][b[K]]] +
           uint64_t(TbPlacement[PlaceRook][b[K]][w[R]] - (w[K] < w[R]));
  });
}

TEST(TbIndexFormula, KqqkBothSides) {
  CheckFormula("kqqk", 1, [](const int32_t* w, const int32_t* b) {
    int q1 = w[Q] - Lower(w[Q], {w[K], b[K]}), q2 = w[Q + 1] - Lower(w[Q + 1], {w[K], b[K]});
    // 1891 = 62 * 61 / 2, the unordered queen pairs on the 62 squares the kings leave free.
    return TbPawnlessPair[b[K]][w[K]] * 1891u + Pair2(q1, q2);
  });
  CheckFormula("kqqk", 0, [](const int32_t* w, const int32_t* b) {
    int q1 = TbPlacement[PlaceQueen][b[K]][w[Q]] - (w[K] < w[Q]);
    int q2 = TbPlacement[PlaceQueen][b[K]][w[Q + 1]] - (w[K] < w[Q + 1]);
    return TbPlacementOffsets(false, PlaceQueen, 2)[TbPawnlessPair[w[K]][b[K]]] + Pair2(q1, q2);
  });
}

TEST(TbIndexFormula, KqrkBlack) {
  CheckFormula("kqrk", 1, [](const int32_t* w, const int32_t* b) {
    uint64_t queen = uint64_t(w[Q] - Lower(w[Q], {w[K], b[K]}));
    uint64_t rook = uint64_t(w[R] - Lower(w[R], {w[K], b[K], w[Q]}));
    // 62 squares for the queen, then 61 for the rook, which also skips the queen's square.
    return (TbPawnlessPair[b[K]][w[K]] * 62u + queen) * 61u + rook;
  });
}

TEST(TbIndexFormula, KrpkrBlack) {
  CheckFormula("krpkr", 1, [](const int32_t* w, const int32_t* b) {
    uint64_t head = TbPlacementOffsets(true, PlaceRook, 1)[TbPawnPair[b[K]][w[K]]] +
                    uint64_t(TbPlacement[PlaceRook][w[K]][b[R]] - (b[K] < b[R]));
    uint64_t rook = uint64_t(w[R] - Lower(w[R], {b[K], w[K], b[R], w[P]}));
    // 60 squares for the white rook (64 minus four men), then 48 pawn squares counted from a2.
    return (head * 60 + rook) * 48 + uint64_t(w[P] - 8);
  });
}

TEST(TbIndexFormula, KqqqkBlack) {
  CheckFormula("kqqqk", 1, [](const int32_t* w, const int32_t* b) {
    int q[3];
    for (int j = 0; j < 3; j++) q[j] = w[Q + j] - Lower(w[Q + j], {w[K], b[K]});
    std::sort(q, q + 3);
    // 37820 = 62 * 61 * 60 / 6 queen triples. The sorted triple is numbered by its largest square,
    // then by the pair below it.
    return TbPawnlessPair[b[K]][w[K]] * 37820u + uint64_t(q[2]) * uint64_t(q[2] - 1) * uint64_t(q[2] - 2) / 6 +
           Pair2(q[0], q[1]);
  });
}

uint64_t KpkWhitePart(const int32_t* w, const int32_t* b) {
  // The white king lowers the pawn's number only from a pawn square (8 to 55) below the pawn.
  bool kingCounts = w[K] >= 8 && w[K] <= 55 && w[K] < w[P];
  return TbPlacementOffsets(true, PlaceCheckPawn, 1)[TbPawnPair[w[K]][b[K]]] +
         uint64_t(TbPlacement[PlaceCheckPawn][b[K]][w[P]] - kingCounts);
}

TEST(TbIndexFormula, KpkAndKpkpWhite) {
  CheckFormula("kpk", 0, KpkWhitePart);
  CheckFormula("kpkp", 0, [](const int32_t* w, const int32_t* b) {
    // 47 squares for the black pawn: the 48 pawn squares minus the white pawn's.
    return KpkWhitePart(w, b) * 47 + uint64_t(b[P] - 8 - (w[P] < b[P]));
  });
}

TEST(TbIndexFormula, KnnknnWhite) {
  CheckFormula("knnknn", 0, [](const int32_t* w, const int32_t* b) {
    bool kingCounts = TbPlacement[PlaceKnight][b[K]][w[K]] != NoPlacement;
    int n1 = TbPlacement[PlaceKnight][b[K]][w[N]] - (kingCounts && w[K] < w[N]);
    int n2 = TbPlacement[PlaceKnight][b[K]][w[N + 1]] - (kingCounts && w[K] < w[N + 1]);
    int m1 = b[N] - Lower(b[N], {w[K], b[K], w[N], w[N + 1]});
    int m2 = b[N + 1] - Lower(b[N + 1], {w[K], b[K], w[N], w[N + 1]});
    // 1770 = 60 * 59 / 2 pairs for the black knights, on the 60 squares left after the kings and
    // the white knights.
    return (TbPlacementOffsets(false, PlaceKnight, 2)[TbPawnlessPair[w[K]][b[K]]] + Pair2(n1, n2)) * 1770 +
           Pair2(m1, m2);
  });
}

}  // namespace
