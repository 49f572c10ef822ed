// The evaluation driver: lazy exits, the cache, the drawishness scaling, the checking-run
// rule and the running bounds; and the term-group breakdown of a game root, whose total is
// the evaluation the search sees.
#include <initializer_list>
#include <vector>

#include "board/make_move.h"
#include "board/movegen.h"
#include "board/board_fixture.h"
#include "eval/eval_cache.h"
#include "eval/eval_fixture.h"
#include "eval/eval_positions.h"
#include "eval/evaluate.h"
#include "eval/root_tables.h"
#include "protocol/options.h"

namespace {

constexpr int FullAlpha = -30000, FullBeta = 30000;

struct EvaluateTest : ::testing::Test {
  // The cache is allocated once for the suite at 1024 KB, and the tables are cleared before each
  // test so that no entry left by an earlier test can answer a probe.
  static void SetUpTestSuite() { ASSERT_EQ(AllocateEvalCache(1024), 1); }
  void SetUp() override { ClearEvalTables(); }
  EvalSetup s;
};

int Positional(Position* pos, PlyState* ps, int alpha, int beta, int* drawFlag) {
  return EvaluatePosition(pos, ps, lazyEval(ps), alpha, beta, drawFlag, -1, nullptr);
}

// Bounds that never cut: no lazy exit and no skipped centre term.
void OpenBounds() {
  for (int side = 0; side < 2; side++) {
    DefaultEvalTables.bounds.positionalMax[side] = 15000;
    DefaultEvalTables.bounds.positionalMin[side] = -15000;
  }
  DefaultEvalTables.bounds.centreMax = 15000;
  DefaultEvalTables.bounds.centreMin = -15000;
}

}  // namespace

// Each child of the spread positions is evaluated cold, then warm from the cache, then with a full
// window, then through a partial entry; all four must give the same value, flag and draw result.
TEST_F(EvaluateTest, CachesNeverChangeAValue) {
  int compared = 0, partials = 0;
  for (const char* fen : EvalSpreadFens) {
    s.Load(fen);
    ForEachChild(s, [&](PlyState* child) {
      Position* pos = s.pos.get();
      int m = lazyEval(child), df = 0;
      OpenBounds();
      ClearEvalTables();
      // A window of 50 around the material value, so a cache entry is both written and read under
      // bounds that a search could use.
      int cold = Positional(pos, child, m - 50, m + 50, &df);
      int coldFlag = child->attackFlag, coldDraw = df;
      int warm = Positional(pos, child, m - 50, m + 50, &df);
      EXPECT_EQ(warm, cold) << fen;
      EXPECT_EQ(child->attackFlag, coldFlag) << fen;
      EXPECT_EQ(df, coldDraw) << fen;
      EXPECT_EQ(Positional(pos, child, FullAlpha, FullBeta, &df), cold) << fen;
      // A partial entry (centre skipped), completed later.
      ClearEvalTables();
      DefaultEvalTables.bounds.centreMax = -20000;
      DefaultEvalTables.bounds.centreMin = 20000;
      Positional(pos, child, m - 50, m + 50, &df);
      // The last argument 1 asks for a partial entry; more than 100 of them must turn up, which
      // shows the skipped centre really leaves entries incomplete.
      partials += EvalCacheProbe(child->side, child->key1 ^ 0, child->key2, EvalSignature, 1, &df, &df);
      OpenBounds();
      // With open bounds the partial entry is completed; the second call then reads the completed
      // entry and must still give the cold value.
      EXPECT_EQ(Positional(pos, child, m - 50, m + 50, &df), cold) << fen;
      EXPECT_EQ(Positional(pos, child, m - 50, m + 50, &df), cold) << fen;
      // Evaluate without lazy exits gives lazyEval plus that value, or 0 for a dead draw.
      int total = Evaluate(pos, child, m - 50, m + 50, -1);
      // A dead draw reports 0 whatever the material, not lazyEval plus the positional value.
      EXPECT_EQ(total, coldDraw ? 0 : cold + m) << fen;
      EXPECT_EQ(Evaluate(pos, child, FullAlpha, FullBeta, -1), total) << fen;
      compared++;
    });
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(partials, 100);
}

TEST_F(EvaluateTest, FullWindowNeverReadsTheCacheButStoresAndSeedsTheBounds) {
  s.Load("8/5pk1/6p1/7p/7P/6P1/5PK1/3R4 w - - 0 40");  // no castling rights: plain keys
  int df = 0;
  // A wrong score is stored first: the full-window call must work the value out itself and not
  // return 1234.
  EvalCacheStore(s.root->side, s.root->key1, s.root->key2, EvalSignature, 0, 1234, 0);
  ResetRunningBounds(s.pos.get());
  int v = EvaluatePosition(s.pos.get(), s.root, lazyEval(s.root), FullAlpha, FullBeta, &df, 0, nullptr);
  EXPECT_NE(v, 1234);
  // After the reset, one full-window result becomes both White's maximum and minimum, and its
  // negation Black's minimum.
  EXPECT_EQ(DefaultEvalTables.bounds.positionalMax[White], v);
  EXPECT_EQ(DefaultEvalTables.bounds.positionalMin[White], v);
  EXPECT_EQ(DefaultEvalTables.bounds.positionalMin[Black], -v);
  int stored = 0, flag = 0;
  ASSERT_EQ(EvalCacheProbe(White, s.root->key1, s.root->key2, EvalSignature, 0, &stored, &flag), 1);
  EXPECT_EQ(stored, v);
}

TEST_F(EvaluateTest, DeadDrawIsZeroWhateverTheMaterialAndIsNotCached) {
  // A non-zero contempt shows that a dead draw ignores it. DrawScore is global, so the test sets
  // it back to 0 at the end.
  DrawScore = 60;
  s.Load("8/8/8/8/3k4/8/3K4/1N2N3 w - - 0 1");
  EXPECT_NE(lazyEval(s.root), 0);
  EXPECT_EQ(Evaluate(s.pos.get(), s.root, -100, 100, 0), 0);
  EXPECT_EQ(s.Full(), 0);
  int stored = 0, flag = 0;
  EXPECT_EQ(EvalCacheProbe(White, s.root->key1, s.root->key2, EvalSignature, 0, &stored, &flag), 0);
  DrawScore = 0;
}

// With a drawishness percentage p the total is (lazyEval + positional) * p / 100.
TEST_F(EvaluateTest, DrawScaleScalesTheWholeTotal) {
  const char* fens[] = {"8/8/8/2r5/3k4/8/2PK4/3B3R w - - 0 1", "8/5p2/8/3k4/8/8/3K4/6B1 w - - 0 1",
                        "3k4/8/3K4/3P4/8/8/8/r6R w - - 0 1", "8/8/4k3/4P3/4K3/3b4/8/5B2 w - - 0 1"};
  int scaled = 0;
  for (const char* fen : fens) {
    s.Load(fen);
    EvalBreakdown bd;
    int total = EvaluateWithBreakdown(s.pos.get(), s.root, &bd);
    if (!bd.drawScale || bd.drawFlag) continue;
    int sum = 0;
    for (int g = 0; g < EvalGroupCount; g++) sum += bd.group[g];
    int m = lazyEval(s.root), v = s.root->side == White ? sum : -sum;
    // For example, with m = 200, v = 50 and p = 20: 200 + (200 * -80 + 50 * 20) / 100 = 200 - 150
    // = 50, which is (200 + 50) * 20 / 100.
    EXPECT_EQ(total, m + (m * (bd.drawScale - 100) + v * bd.drawScale) / 100) << fen;
    scaled++;
  }
  // At least three of the four positions must carry a scale without being dead draws.
  EXPECT_GE(scaled, 3);
}

TEST_F(EvaluateTest, NoLazyExitAtPliesZeroAndOne) {
  s.Load(KiwipeteFen);
  int full = s.Full();
  int m = lazyEval(s.root);
  ResetRunningBounds(s.pos.get());  // maxima -15000: every window looks far away
  // A window of one around the material would allow a lazy exit, but at ply 0 the full value must
  // come back.
  EXPECT_EQ(Evaluate(s.pos.get(), s.root, m - 1, m + 1, -1), full);
  // Plies 1 and 2 are overwritten with copies of the root. Ply 1 must still give the full value,
  // while ply 2 exits lazily with the bare material.
  PlyState* deeper = &s.pos->plies[2];
  for (int ply : {1, 2}) {
    PlyState copy = *s.root;
    copy.ply = uint8_t(ply);
    copy.side = s.root->side;
    s.pos->plies[ply] = copy;
  }
  EXPECT_EQ(Evaluate(s.pos.get(), &s.pos->plies[1], m - 1, m + 1, -1), full);
  EXPECT_EQ(Evaluate(s.pos.get(), deeper, m - 1, m + 1, -1), m);
}

// The worse side checking on each of its last five moves: the total shrinks to 80%.
TEST_F(EvaluateTest, CheckingRunNeedsNinePlies) {
  s.Load("6k1/5ppp/8/8/8/8/q4PPP/6K1 b - - 0 1");
  // White to move, a queen down, so White is the worse side and plain is below zero.
  s.Load("6k1/5ppp/8/8/8/8/q4PPP/6K1 w - - 0 1");
  Position* pos = s.pos.get();
  int plain = s.Full();
  ASSERT_LT(plain, 0);
  // A Black-to-move ply is marked in check, which marks a White check before it. At ply 8 the odd
  // distances 1, 3, 5 and 7 give four checks; at ply 9 a fifth, at distance 9, brings in the 80%
  // rule.
  for (int ply : {8, 9}) {
    for (int k = 0; k <= ply; k++) {
      pos->plies[k] = *s.root;
      pos->plies[k].ply = uint8_t(k);
      pos->plies[k].side = int8_t((ply - k) & 1 ? Black : White);
      pos->plies[k].flags &= ~InCheckFlag;
      if ((ply - k) % 2 == 1) pos->plies[k].flags |= InCheckFlag;
    }
    PlyState* node = &pos->plies[ply];
    node->side = White;
    node->irreversible = &pos->keyBuffer[0];
    pos->keyPtr = &pos->keyBuffer[ply];
    int m = lazyEval(node);
    ClearEvalTables();
    int v = Evaluate(pos, node, FullAlpha, FullBeta, -1);
    if (ply == 8) {
      EXPECT_EQ(v, plain);
    } else {
      EXPECT_EQ(v, m + (m * (80 - 100) + (plain - m) * 80) / 100);
      EXPECT_NE(v, plain);
    }
  }
}

// The slot is the key modulo the entry count for sizes that are and are not powers of two.
TEST_F(EvaluateTest, CacheSlotIsTheKeyModuloTheEntryCount) {
  const uint32_t keys[] = {0u,          1u,          63u,         64u,         52415u,     52416u,
                           0x7FFFFFFFu, 0x80000000u, 0x9E3779B9u, 0xFFFFFFFEu, 0xFFFFFFFFu};
  for (int kb : {1, 3, 200, 819, 1024, 3072, 65536}) {
    ASSERT_EQ(AllocateEvalCache(kb), 1);
    // Entries are 16 bytes, so 1 KB holds 64 entries and 819 KB holds 52416; the keys 52415 and
    // 52416 sit on either side of that count.
    uint32_t entries = uint32_t(kb) * 1024 / 16;
    for (uint32_t key : keys) EXPECT_EQ(EvalCacheSlot(key), key % entries) << kb << " KB, key " << key;
    uint32_t key = 12345;
    // A linear congruential sequence supplies a thousand further keys.
    for (int i = 0; i < 1000; i++) {
      key = key * 1664525u + 1013904223u;
      EXPECT_EQ(EvalCacheSlot(key), key % entries) << kb << " KB, key " << key;
    }
  }
  // Restores the size the suite's other tests expect.
  ASSERT_EQ(AllocateEvalCache(1024), 1);
}

TEST_F(EvaluateTest, CacheKeepsOnlyScoresThatFitSixteenBits) {
  int stored = 0, flag = 0;
  // 40000 does not fit in 16 bits, so the store leaves nothing to probe. -32768, the lowest value
  // that fits, is kept along with its flag.
  EvalCacheStore(Black, 77, 0x12345678, EvalSignature, 0, 40000, 1);
  EXPECT_EQ(EvalCacheProbe(Black, 77, 0x12345678, EvalSignature, 0, &stored, &flag), 0);
  EvalCacheStore(Black, 77, 0x12345678, EvalSignature, 0, -32768, 1);
  ASSERT_EQ(EvalCacheProbe(Black, 77, 0x12345678, EvalSignature, 0, &stored, &flag), 1);
  EXPECT_EQ(stored, -32768);
  EXPECT_EQ(flag, 1);
  // Partial and complete entries, other stamps and the other side's table do not match.
  EXPECT_EQ(EvalCacheProbe(Black, 77, 0x12345678, EvalSignature, 1, &stored, &flag), 0);
  EXPECT_EQ(EvalCacheProbe(Black, 77, 0x12345678, EvalSignature + 1, 0, &stored, &flag), 0);
  EXPECT_EQ(EvalCacheProbe(White, 77, 0x12345678, EvalSignature, 0, &stored, &flag), 0);
  EXPECT_EQ(EvalCacheProbe(Black, 77, 0x12345670, EvalSignature, 0, &stored, &flag), 0);
}

TEST_F(EvaluateTest, CacheAllocationNeverFailsHard) {
  EXPECT_EQ(AllocateEvalCache(64), 1);
  EXPECT_EQ(EvalCacheKilobytes(), 64);
  // An impossible size falls back to 1024 KB.
  EXPECT_EQ(AllocateEvalCache(0x7FFFFFFF), 1);
  EXPECT_EQ(EvalCacheKilobytes(), 1024);
  // Once the cache is freed its size reads 0, and evaluation must go on without it.
  FreeEvalCache();
  EXPECT_EQ(EvalCacheKilobytes(), 0);
  s.Load(StartFen);
  EXPECT_EQ(Evaluate(s.pos.get(), s.root, -50, 50, 0), s.Full());  // uncached evaluation still works
  // Clears the tables and puts back the suite's 1024 KB cache for the tests that follow.
  ClearEvalTables();
  ASSERT_EQ(AllocateEvalCache(1024), 1);
}

TEST(EvalReport, TheTotalIsTheFullEvaluationOfTheRoot) {
  const char* fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R b KQ - 0 8";
  // BreakDownGameRoot works from a parsed board and root state rather than a prepared Position.
  // Its total must still equal the full evaluation of the same FEN loaded the usual way.
  int8_t board[65];
  RootState state;
  ASSERT_EQ(ParseFen(fen, board, &state), 1);
  EvalBreakdown bd{};
  uint32_t phaseCode = 0;
  ASSERT_EQ(BreakDownGameRoot(board, state, &bd, &phaseCode), 1);
  EXPECT_NE(phaseCode, 0u);
  EvalSetup s;
  s.Load(fen);
  EXPECT_EQ(bd.total, s.Full());
}
