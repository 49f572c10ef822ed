// Endgame knowledge: the special configurations, the material table and the pawn endings;
// and KpkWins against the true result of king and pawn against king, found here by an
// independent solver over every placement (pawn on all eight files, both sides to move).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "eval/eval_fixture.h"
#include "eval/eval_positions.h"
#include "eval/endgame.h"
#include "eval/material.h"

namespace {

enum Expect { DeadDraw, NoDraw, Scale, FixedValue };

struct Case {
  const char* fen;
  Expect expect;
  int value;  // the scale percent, or the fixed positional value from White's view
  const char* what;
};

const Case Cases[] = {
    {"8/8/8/4k3/8/4K3/4P3/8 w - - 0 1", DeadDraw, 0, "lone pawn, defender in front with the opposition"},
    {"4k3/4P3/4K3/8/8/8/8/8 b - - 0 1", DeadDraw, 0, "lone pawn, stalemate"},
    {"4k3/8/4P3/4K3/8/8/8/8 w - - 0 1", DeadDraw, 0, "lone pawn, the king in front of it on the eighth rank"},
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", FixedValue, 500, "lone pawn with its tempo moves"},
    {"3k4/8/3K4/3P4/8/8/8/8 w - - 0 1", FixedValue, 500, "won king and pawn"},
    {"3K4/8/3k4/3p4/8/8/8/8 b - - 0 1", FixedValue, -500, "won king and pawn for Black"},
    {"8/8/8/8/3k4/8/3K4/1N2N3 w - - 0 1", DeadDraw, 0, "two knights"},
    {"8/8/8/8/3k4/8/3K4/1NN1N3 w - - 0 1", FixedValue, 0, "three knights"},
    {"8/8/8/8/3k4/8/3K4/8 w - - 0 1", DeadDraw, 0, "bare kings"},
    {"8/8/8/8/3k4/8/2BK4/3B4 w - - 0 1", DeadDraw, 0, "bishops of one colour"},
    {"8/8/8/8/3k4/8/2BK4/2B5 w - - 0 1", NoDraw, 0, "bishops of both colours"},
    {"8/8/8/8/3k4/8/3K4/1B2N3 w - - 0 1", FixedValue, -(3 * (3 + 3) + 8 * 2), "bishop and knight"},
    {"8/8/8/2r5/3k4/8/3K4/7R w - - 0 1", DeadDraw, 0, "equal pieces, no pawns"},
    {"8/8/8/2b5/3k4/8/3K4/7R w - - 0 1", Scale, 20, "rook against bishop"},
    {"8/8/8/6K1/8/8/5pk1/3Q4 w - - 0 1", DeadDraw, 0, "queen against f2-pawn, king on the g-file"},
    {"8/8/8/4K3/8/8/5pk1/3Q4 w - - 0 1", NoDraw, 0, "queen against f2-pawn, king on the e-file"},
    {"8/8/8/8/8/8/1kp5/3Q3K w - - 0 1", DeadDraw, 0, "queen against c2-pawn, king far away"},
    {"8/8/8/8/4K3/8/1kp5/3Q4 w - - 0 1", NoDraw, 0, "queen against c2-pawn, king near"},
    {"8/8/b7/4k3/4P3/8/4K3/5B2 w - - 0 1", DeadDraw, 0, "bishop cannot drive the blockading king"},
    {"8/8/4k3/4P3/4K3/3b4/8/5B2 w - - 0 1", Scale, 10, "blockade against bishops"},
    {"3k4/8/r2K4/3P4/8/8/8/7R w - - 0 1", DeadDraw, 0, "rook on the third rank"},
    {"3k4/8/3K4/3P4/8/8/8/r6R w - - 0 1", Scale, 30, "rook and pawn, king in front"},
    {"4k3/4q3/8/4P3/4Q3/4K3/8/8 w - - 0 1", Scale, 40, "extra pawn against the queen, king in front"},
    {"7k/8/6KP/8/8/8/8/3B4 w - - 0 1", DeadDraw, 0, "wrong bishop, king in the corner"},
    {"8/5k2/8/8/8/8/7P/K4B2 w - - 0 1", DeadDraw, 0, "wrong bishop, king reaches the corner first"},
    {"8/8/8/8/k7/8/7P/2K2B2 b - - 0 1", NoDraw, 0, "wrong bishop, king too far"},
    {"8/8/8/8/3k4/7p/7p/6K1 w - - 0 1", DeadDraw, 0, "rook pawns against the king in the corner"},
};

}  // namespace

TEST(Endgame, SpecialConfigurations) {
  for (const Case& c : Cases) {
    EvalSetup s;
    s.Load(c.fen);
    EvalBreakdown bd;
    int total = EvaluateWithBreakdown(s.pos.get(), s.root, &bd);
    int m = lazyEval(s.root);
    switch (c.expect) {
      case DeadDraw:
        EXPECT_TRUE(bd.drawFlag) << c.what;
        EXPECT_EQ(total, 0) << c.what;
        break;
      case NoDraw: EXPECT_FALSE(bd.drawFlag) << c.what; break;
      case Scale:
        EXPECT_FALSE(bd.drawFlag) << c.what;
        EXPECT_EQ(bd.drawScale, c.value) << c.what;
        break;
      case FixedValue:
        EXPECT_FALSE(bd.drawFlag) << c.what;
        EXPECT_EQ(total, m + (s.root->side == White ? c.value : -c.value)) << c.what;
        break;
    }
    // Every special configuration mirrors.
    EvalSetup t;
    t.Load(MirrorFen(c.fen));
    EvalBreakdown bm;
    EXPECT_EQ(EvaluateWithBreakdown(t.pos.get(), t.root, &bm), total) << c.what;
    EXPECT_EQ(bm.drawFlag, bd.drawFlag) << c.what;
  }
}

TEST(Endgame, BareKingIsDrivenTowardsItsKing) {
  // King, bishop and knight: the stronger side wants the kings close.
  EvalSetup near, far;
  near.Load("8/8/8/8/3k4/8/3K4/1B2N3 w - - 0 1");
  far.Load("7k/8/8/8/8/8/8/KB2N3 w - - 0 1");
  EXPECT_GT(near.Full() - lazyEval(near.root), far.Full() - lazyEval(far.root));
}

// Material-table entries worked out term by term (trade-down, bishops, pieceless sides,
// lone pieces and the special material pairs).
TEST(Endgame, MaterialBalance) {
  struct Row {
    const char* fen;
    int score, scale;
  } rows[] = {
      // 32 + 75 trade-down, bishop pair 28 + 10, Black without pieces 50, Black's -10.
      {"4k3/pppp4/8/8/8/8/PPPP4/2BBK3 w - - 0 1", 32 + 75 + 38 + 50 + 10, 0},
      // 12 + 30, pieceless Black 50 - 40, both single-piece terms, lone minor 200 - 350.
      {"4k3/8/8/8/8/8/pp6/2B1K3 w - - 0 1", 12 + 30 + 10 - 10 + 10 - 150, 75},
      // 22 + 45, minor majority without pawns 0 - 40, Black's +10, rook and minor -250.
      {"r3k3/p7/8/8/8/8/8/2B1K2R w - - 0 1", 22 + 45 - 40 + 10 - 250, 40},
  };
  for (const Row& r : rows) {
    for (int mirrored = 0; mirrored < 2; mirrored++) {
      EvalSetup s;
      s.Load(mirrored ? MirrorFen(r.fen) : std::string(r.fen));
      MaterialEntry scratch;
      const MaterialEntry* e = MaterialLookup(s.pos.get(), s.root, &scratch);
      EXPECT_EQ(e->score, mirrored ? -r.score : r.score) << r.fen;
      EXPECT_EQ(e->scale, r.scale) << r.fen;
    }
  }
}

// The checker the table's hits assert: it accepts what the table holds and refuses an entry
// with a changed term or one that belongs to other material.
TEST(Endgame, MaterialEntryChecker) {
  for (const char* fen : EvalSpreadFens) {
    EvalSetup s;
    s.Load(fen);
    MaterialEntry scratch;
    const MaterialEntry* e = MaterialLookup(s.pos.get(), s.root, &scratch);
    EXPECT_TRUE(MaterialEntryIsOk(e, s.pos.get(), s.root)) << fen;
    EXPECT_EQ(MaterialLookup(s.pos.get(), s.root, &scratch), e) << fen;
    MaterialEntry broken = *e;
    broken.scale = uint8_t(broken.scale + 5);
    EXPECT_FALSE(MaterialEntryIsOk(&broken, s.pos.get(), s.root)) << fen;
    broken = *e;
    broken.score = int16_t(broken.score + 1);
    EXPECT_FALSE(MaterialEntryIsOk(&broken, s.pos.get(), s.root)) << fen;
  }
  EvalSetup a, b;
  a.Load("4k3/8/8/8/8/8/pp6/2B1K3 w - - 0 1");
  b.Load("r3k3/p7/8/8/8/8/8/2B1K2R w - - 0 1");
  MaterialEntry scratch;
  const MaterialEntry* e = MaterialLookup(a.pos.get(), a.root, &scratch);
  EXPECT_FALSE(MaterialEntryIsOk(e, b.pos.get(), b.root));
}

// King and pawn against king.
namespace {

// Squares 1..64 as in the engine; the pawn is White's and runs up the board.
int F(int s) { return (s - 1) % 8; }
int R(int s) { return (s - 1) / 8; }
int Sq(int f, int r) { return (f < 0 || f > 7 || r < 0 || r > 7) ? 0 : r * 8 + f + 1; }
bool Near(int a, int b) { return a != b && std::abs(F(a) - F(b)) <= 1 && std::abs(R(a) - R(b)) <= 1; }
bool PawnHits(int p, int s) { return R(s) == R(p) + 1 && std::abs(F(s) - F(p)) == 1; }

std::vector<int> KingMoves(int k) {
  std::vector<int> m;
  for (int df = -1; df <= 1; df++)
    for (int dr = -1; dr <= 1; dr++)
      if ((df || dr) && Sq(F(k) + df, R(k) + dr)) m.push_back(Sq(F(k) + df, R(k) + dr));
  return m;
}

// Attack of a queen (diagonals too) or rook on q against s, with the White king w as the
// only possible blocker (the Black king is off the board while it moves).
bool PieceHits(int q, bool queen, int w, int s) {
  int df = F(s) - F(q), dr = R(s) - R(q);
  if (s == q || !(df == 0 || dr == 0 || (queen && std::abs(df) == std::abs(dr)))) return false;
  int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  for (int f = F(q) + sf, r = R(q) + sr; Sq(f, r) != s; f += sf, r += sr)
    if (Sq(f, r) == w) return false;
  return true;
}

// Black to move after a promotion on q: 1 when White wins.
int AfterPromotion(int w, int q, bool queen, int b) {
  bool anyMove = false;
  for (int t : KingMoves(b)) {
    if (Near(t, w)) continue;
    if (t == q) return 0;  // the new piece is taken (it is not next to White's king)
    if (!PieceHits(q, queen, w, t)) anyMove = true;
  }
  if (anyMove) return 1;
  return PieceHits(q, queen, w, b) ? 1 : 0;  // mate or stalemate
}

struct Solver {
  // value[stm][pawn][white king][black king]: 1 White wins, 0 not (yet) known to win.
  std::vector<int8_t> value = std::vector<int8_t>(2 * 65 * 65 * 65, 0);
  std::vector<int8_t> legal = std::vector<int8_t>(2 * 65 * 65 * 65, 0);
  static int I(int stm, int p, int w, int b) { return ((stm * 65 + p) * 65 + w) * 65 + b; }

  void Run() {
    for (int stm = 0; stm < 2; stm++)
      for (int p = 9; p <= 56; p++)
        for (int w = 1; w <= 64; w++)
          for (int b = 1; b <= 64; b++)
            legal[I(stm, p, w, b)] = w != b && w != p && b != p && !Near(w, b) && !(stm == 0 && PawnHits(p, b));
    for (bool changed = true; changed;) {
      changed = false;
      for (int stm = 0; stm < 2; stm++)
        for (int p = 9; p <= 56; p++)
          for (int w = 1; w <= 64; w++)
            for (int b = 1; b <= 64; b++) {
              int i = I(stm, p, w, b);
              if (!legal[i] || value[i]) continue;
              int v = stm == 0 ? WhiteWins(p, w, b) : BlackLoses(p, w, b);
              if (v) {
                value[i] = 1;
                changed = true;
              }
            }
    }
  }
  int WhiteWins(int p, int w, int b) {
    for (int t : KingMoves(w))
      if (t != p && !Near(t, b) && value[I(1, p, t, b)]) return 1;
    int ahead = p + 8;
    if (ahead == w || ahead == b) return 0;
    if (R(p) == 6) return AfterPromotion(w, ahead, true, b) || AfterPromotion(w, ahead, false, b);
    if (value[I(1, ahead, w, b)]) return 1;
    return R(p) == 1 && p + 16 != w && p + 16 != b && value[I(1, p + 16, w, b)];
  }
  int BlackLoses(int p, int w, int b) {
    bool anyMove = false;
    for (int t : KingMoves(b)) {
      if (Near(t, w) || PawnHits(p, t)) continue;
      if (t == p) return 0;
      anyMove = true;
      if (!value[I(0, p, w, t)]) return 0;
    }
    return anyMove ? 1 : PawnHits(p, b);
  }
};

int Mirror(int s) { return ((s - 1) ^ 56) + 1; }

}  // namespace

TEST(Kpk, KnownPositions) {
  struct Case {
    int stm, pawnSide, strong, weak, pawn, result;
  } cases[] = {
      {0, 0, 5, 37, 13, 0},     // Ke1 Pe2 against Ke5: a draw
      {0, 0, 44, 60, 36, 500},  // Kd6 Pd5 against Kd8, White to move: a win
      {1, 0, 44, 60, 36, 500},  // the same with Black to move
      {0, 0, 42, 57, 33, 0},    // Kb6 Pa5 against Ka8: the rook pawn draws
      {1, 0, 8, 1, 33, 500},    // Pa5 outruns the king on a1
      {1, 0, 45, 61, 53, 0},    // Ke6 Pe7 against Ke8, Black to move: stalemate
      {0, 0, 45, 61, 53, 500},  // White to move wins with Kf6
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KpkWins(c.stm, c.pawnSide, c.strong, c.weak, c.pawn), c.result)
        << c.stm << " " << c.strong << " " << c.weak << " " << c.pawn;
  }
}

TEST(Kpk, AgreesWithARetrogradeSolutionEverywhere) {
  Solver solver;
  solver.Run();
  int disagreements = 0, wins = 0, positions = 0;
  for (int stm = 0; stm < 2; stm++)
    for (int p = 9; p <= 56; p++)
      for (int w = 1; w <= 64; w++)
        for (int b = 1; b <= 64; b++) {
          int i = Solver::I(stm, p, w, b);
          if (!solver.legal[i]) continue;
          positions++;
          int expected = solver.value[i] ? 500 : 0;
          wins += expected != 0;
          int white = KpkWins(stm, 0, w, b, p);
          // The same placement with colours exchanged: Black's pawn runs down the board.
          int black = KpkWins(stm ^ 1, 1, Mirror(w), Mirror(b), Mirror(p));
          if (white != expected || black != expected) {
            if (disagreements++ < 10)
              ADD_FAILURE() << "stm " << stm << " pawn " << p << " kings " << w << " " << b << ": " << white << "/"
                            << black << " expected " << expected;
          }
        }
  EXPECT_EQ(disagreements, 0);
  EXPECT_GT(wins, positions / 2);
}
