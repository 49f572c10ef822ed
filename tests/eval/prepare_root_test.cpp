// Root preparation: the phase class, the tables built for the root, the repetition window,
// the signatures and the search switches.
#include <cstring>
#include <initializer_list>

#include "board/game.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/board_fixture.h"
#include "base/types.h"
#include "eval/eval_fixture.h"
#include "eval/piece_square.h"
#include "eval/root_tables.h"
#include "eval/squares.h"
#include "protocol/options.h"

namespace {

// Tests that loading a root position through the fixture's Load fills the global state the search
// reads: the phase code, the piece-square tables, the table of endgame-after-captures, the
// repetition key window, the table and eval signatures and the search switches. Each test sets
// option globals first and then calls Load, because the tables and switches are computed when the
// root is prepared and do not follow later option changes. Tests that build a board by hand call
// the root helpers directly and must restore the global tables they change.
struct PrepareRootTest : ::testing::Test {
  // Starts every test from the option defaults, whatever an earlier test left in the switches.
  void SetUp() override { SetOptionDefaults(); }
  void TearDown() override {
    // Tests write OptionWeights directly, and the root tables depend on them, so every weight goes
    // back to 100 before the defaults are set again.
    for (int i = 0; i < OptionWeightCount; i++) OptionWeights[i] = 100;
    SetOptionDefaults();
  }
  EvalSetup s;
};

}  // namespace

// Each case gives the expected PhaseCode bits and whether IsEndgameLike counts the root as an
// endgame; a position with kings only still counts as pawns-only.
TEST_F(PrepareRootTest, PhaseClassOfRootPositions) {
  struct Case {
    const char* fen;
    int phaseClass;
    int endgameLike;
  } cases[] = {
      {StartFen, PhaseOpening, 0},
      {MiddlegameFen, PhaseMiddlegame, 0},
      {EndgameFen, PhaseEndgame, 1},
      {"8/4k3/4p3/8/8/4P3/4K3/8 w - - 0 1", PhaseEndgame | PhasePawnsOnly, 1},
      {"8/8/8/8/3k4/8/3K4/8 w - - 0 1", PhaseEndgame | PhasePawnsOnly, 1},
      {"3b4/8/3k4/8/7K/8/8/4n3 w - - 0 1", PhaseWhiteBare, 1},
      {"8/8/8/8/7k/3K4/8/3B1N2 b - - 0 1", PhaseBlackBare, 1},
      {"8/8/8/8/7k/3K4/7P/8 b - - 0 1", PhaseEndgame | PhasePawnsOnly, 1},  // a single pawn is not more than a pawn
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", PhaseBlackBare, 1},
  };
  for (const Case& c : cases) {
    s.Load(c.fen);
    // The FEN is streamed so that a failing case names its position.
    EXPECT_EQ(PhaseCode, c.phaseClass) << c.fen;
    EXPECT_EQ(IsEndgameLike(PhaseCode), c.endgameLike) << c.fen;
  }
}

// Against bishop and knight, the bare king's table puts -124 on the two corners of the bishop's
// square colour and only -48 on the other corners.
TEST_F(PrepareRootTest, BareKingAgainstBishopAndKnightIsDrivenToTheBishopsCorners) {
  s.Load("3b4/8/3k4/8/7K/8/8/4n3 w - - 0 1");  // dark-squared bishop on d8
  EXPECT_EQ(PieceSquareTable[WKing][sq::A1], -124);
  EXPECT_EQ(PieceSquareTable[WKing][sq::H8], -124);
  EXPECT_EQ(PieceSquareTable[WKing][sq::A8], -48);
  s.Load("2b5/8/3k4/8/7K/8/8/4n3 w - - 0 1");  // light-squared bishop on c8
  EXPECT_EQ(PieceSquareTable[WKing][sq::A8], -124);
  EXPECT_EQ(PieceSquareTable[WKing][sq::H1], -124);
  // The same rule works for Black's table: the d1 bishop is light-squared, so a8 and h1 carry
  // -124.
  s.Load("8/8/8/8/7k/3K4/8/3B1N2 b - - 0 1");  // Black bare king, White's bishop on a light square
  EXPECT_EQ(PieceSquareTable[BKing][sq::A8], -124);
  EXPECT_EQ(PieceSquareTable[BKing][sq::H1], -124);
}

TEST_F(PrepareRootTest, KingsAndPawnsOnlyNeverSwitchToEndgameAfterCaptures) {
  s.Load("8/4k3/4p3/8/8/4P3/4K3/8 w - - 0 1");
  // Every one of the 256 entries is checked; with no pieces but kings and pawns, no set of
  // captures leads to an endgame.
  for (int i = 0; i < 256; i++) EXPECT_EQ(EndgameAfterCaptures[i], 0) << i;
}

TEST_F(PrepareRootTest, EndgameAfterCapturesOfBothQueens) {
  s.Load("rnbq2k1/pppppppp/8/8/8/8/PPPPPPPP/RNBQ2K1 w - - 0 1");
  EXPECT_EQ(PhaseCode & 0x64, 0);
  EXPECT_EQ(EndgameAfterCaptures[0xC0], 1);
  EXPECT_EQ(EndgameAfterCaptures[0], 0);
  // Removing a kind that is not on the board changes nothing.
  s.Load("rnb3k1/pppppppp/8/8/8/8/PPPPPPPP/RNBQ2K1 w - - 0 1");
  // This root has no piece of the kind that index 0x40 removes, so that entry must equal the entry
  // for no capture at all.
  EXPECT_EQ(EndgameAfterCaptures[0x40], EndgameAfterCaptures[0]);
}

TEST_F(PrepareRootTest, StartPositionTablesAreBaseTablesWithTheOpeningAdjustments) {
  s.Load(StartFen);
  // Each expected value is written as the base entry plus the opening adjustment, for example -4
  // from the base and -18 for the knight's home square.
  EXPECT_EQ(PieceSquareTable[WKnight][sq::B1], -4 - 18);
  EXPECT_EQ(PieceSquareTable[BKnight][sq::G8], -4 - 18);
  EXPECT_EQ(PieceSquareTable[WKnight][sq::B5], 10 - 10);
  EXPECT_EQ(PieceSquareTable[BKnight][sq::G4], 10 - 10);
  EXPECT_EQ(PieceSquareTable[WBishop][sq::C1], 5 - 15 + 4);
  EXPECT_EQ(PieceSquareTable[BBishop][sq::D6], 17 + 4);
  EXPECT_EQ(PieceSquareTable[WKing][sq::G1], 2 + 8);
  EXPECT_EQ(PieceSquareTable[BKing][sq::C8], -2 + 6);
  EXPECT_EQ(PieceSquareTable[WQueen][sq::D1], 5 + 15);
  EXPECT_EQ(PieceSquareTable[WPawn][sq::E2], -17);
  EXPECT_EQ(PieceSquareTable[BPawn][sq::E7], -17);
  EXPECT_EQ(PieceSquareTable[WRook][sq::H8], 16);
  // The start position is colour-symmetric, so the two sides' table sums cancel to 0.
  EXPECT_EQ(s.root->pstSum, 0);
}

TEST_F(PrepareRootTest, QueenWeightRaisesEveryQueenSquareInAMiddlegameRoot) {
  const char* fen = MiddlegameFen;
  s.Load(fen);
  int before[2][65];
  for (int q = 0; q < 2; q++)
    for (int sq = 1; sq <= 64; sq++) before[q][sq] = PieceSquareTable[q ? BQueen : WQueen][sq];
  // The rook entry is kept to show that the queen weight leaves other kinds alone.
  int rookBefore = PieceSquareTable[WRook][sq::D1];
  OptionWeights[WeightQueen] = 200;
  s.Load(fen);
  for (int q = 0; q < 2; q++)
    for (int sq = 1; sq <= 64; sq++) EXPECT_EQ(PieceSquareTable[q ? BQueen : WQueen][sq], before[q][sq] + 1055);
  EXPECT_EQ(PieceSquareTable[WRook][sq::D1], rookBefore);
  // The endgame weight does not act on a middlegame root.
  OptionWeights[WeightQueen] = 100;
  OptionWeights[WeightQueenEnd] = 200;
  s.Load(fen);
  // A middlegame root ignores the endgame queen weight, so D4 keeps its value from weight 100.
  EXPECT_EQ(PieceSquareTable[WQueen][sq::D4], before[0][sq::D4]);
}

// The minority-pattern changes belong to the b-pawn they are about: a pawn on its second or
// third rank, or one on its fourth; with the pawn elsewhere or gone the tables stay as they are.
TEST_F(PrepareRootTest, MinorityPatternChangesNeedTheirBPawn) {
  struct Case {
    const char* name;
    int flag, pawnCode, pawnSquare;
    int rookCode, rookSquare, rookChange, pawnChange;
  };
  const Case cases[] = {
      {"White b2", PatternMinorityWhite, WPawn, sq::B2, WRook, sq::C1, -5, -13},
      {"White b4", PatternMinorityWhite, WPawn, sq::B4, WRook, sq::C1, -5, -11},
      {"White b5", PatternMinorityWhite, WPawn, sq::B5, WRook, sq::C1, 0, 0},
      {"White without b-pawn", PatternMinorityWhite, 0, 0, WRook, sq::C1, 0, 0},
      {"Black b6", PatternMinorityBlack, BPawn, sq::B6, BRook, sq::C8, -5, -13},
      {"Black b5", PatternMinorityBlack, BPawn, sq::B5, BRook, sq::C8, -5, -11},
      {"Black b4", PatternMinorityBlack, BPawn, sq::B4, BRook, sq::C8, 0, 0},
  };
  // The tables are copied once and restored after each case, so the cases cannot add up; the array
  // is static because of its size.
  static int32_t saved[16][65];
  std::memcpy(saved, PieceSquareTable, sizeof saved);
  for (const Case& c : cases) {
    // The board is built by hand with two kings and at most the b-pawn, so that ApplyRootPatterns
    // alone acts on the tables.
    int8_t board[65] = {};
    board[sq::G1] = WKing;
    board[sq::G8] = BKing;
    if (c.pawnCode) board[c.pawnSquare] = int8_t(c.pawnCode);
    RootCounts rc{};
    rc.board = board;
    rc.king[White] = sq::G1;
    rc.king[Black] = sq::G8;
    rc.phaseClass = 2;
    // The flag chooses which side's minority pattern is applied; it is reset to 0 at the end of
    // the test.
    RootPatternFlags = c.flag;
    ApplyRootPatterns(&rc);
    int changed = 0;
    for (int code = 0; code < 16; code++)
      for (int x = 1; x <= 64; x++) changed += PieceSquareTable[code][x] != saved[code][x];
    EXPECT_EQ(PieceSquareTable[c.rookCode][c.rookSquare] - saved[c.rookCode][c.rookSquare], c.rookChange) << c.name;
    if (c.pawnCode) {
      EXPECT_EQ(PieceSquareTable[c.pawnCode][c.pawnSquare] - saved[c.pawnCode][c.pawnSquare], c.pawnChange) << c.name;
    }
    if (c.rookChange == 0) { EXPECT_EQ(changed, 0) << c.name; }
    std::memcpy(PieceSquareTable, saved, sizeof saved);
  }
  RootPatternFlags = 0;
}

TEST_F(PrepareRootTest, PawnPlansChangeMovesButNotTheRootValue) {
  // Kings on opposite wings: the pawn tables push the storming pawns.
  s.Load("2kr3r/pppq1ppp/2n1bn2/2b1p3/4P3/2NPBN2/PPPQBPPP/R4RK1 w - - 5 9");
  EXPECT_NE(WhiteSideTerm, 0);
  int plain = 0;
  for (int sq = 1; sq <= 64; sq++) {
    int code = s.pos->board[sq];
    if (code > 0) plain += PieceSide(code) == White ? PieceSquareTable[code][sq] : -PieceSquareTable[code][sq];
  }
  // The root sum is expected to equal the recount of table entries plus WhiteSideTerm, which is
  // not zero here.
  EXPECT_EQ(s.root->pstSum, plain + WhiteSideTerm);
  EXPECT_GT(PieceSquareTable[WPawn][sq::H5] - PieceSquareTable[WPawn][sq::H2], 0);
}

TEST_F(PrepareRootTest, RepetitionWindowAndMoveCountComeFromTheGame) {
  int8_t board[65];
  RootState state;
  SetStartPosition(board, &state);
  // The game history is allocated only when missing, because the global buffer may remain from an
  // earlier test.
  if (!GameHistory) { ASSERT_EQ(AllocateGameHistory(), 1); }
  SetGameRoot(board, state);
  const char* cycle[4] = {"g8f6", "g1f3", "f6g8", "f3g1"};
  ASSERT_NE(ApplyGameMove(ParseLegalGameMove("e2e4")), 0);
  // Playing e4 and then 32 knight moves gives 33 moves. Every four plies the cycle returns to the
  // position after e4.
  for (int i = 0; i < 32; i++) ASSERT_NE(ApplyGameMove(ParseLegalGameMove(cycle[i % 4])), 0) << i;
  LoadRootIntoPosition(s.pos.get());
  PlyState* root = PrepareRoot(s.pos.get(), &GameHistory[GameLength]);
  EXPECT_EQ(PhaseCode, 2);  // 33 moves played: no longer the opening
  // e4 is the last irreversible move, so the window starts at keyBuffer[0]. After 32 reversible
  // plies keyPtr stands at [32], and entries 0, 4 and 32 all hold the root key.
  EXPECT_EQ(root->irreversible, &s.pos->keyBuffer[0]);
  EXPECT_EQ(s.pos->keyPtr, &s.pos->keyBuffer[32]);
  EXPECT_EQ(*s.pos->keyPtr, root->key2);
  EXPECT_EQ(s.pos->keyBuffer[0], root->key2);  // the position after e4 came back
  EXPECT_EQ(s.pos->keyBuffer[4], root->key2);
}

TEST_F(PrepareRootTest, SignaturesFollowTheSettings) {
  const char* fen = MiddlegameFen;
  s.Load(fen);
  uint32_t search = TableSignatureSearch, eval = TableSignatureEval, stamp = EvalSignature;
  s.Load(fen);
  // Loading the same root again with the same settings must give the same three signatures.
  EXPECT_EQ(TableSignatureSearch, search);
  EXPECT_EQ(TableSignatureEval, eval);
  EXPECT_EQ(EvalSignature, stamp);
  OptionWeights[WeightKingSafety] = 120;
  s.Load(fen);
  EXPECT_NE(TableSignatureSearch, search);
  EXPECT_NE(TableSignatureEval, eval);
  EXPECT_NE(EvalSignature, stamp);
  OptionWeights[WeightKingSafety] = 100;
  // Another root of the same class with other tables gets another cache stamp.
  s.Load("2kr3r/pppq1ppp/2n1bn2/2b1p3/4P3/2NPBN2/PPPQBPPP/R4RK1 w - - 5 9");
  // The second root keeps TableSignatureEval but gets its own EvalSignature.
  EXPECT_EQ(TableSignatureEval, eval);
  EXPECT_NE(EvalSignature, stamp);
}

TEST_F(PrepareRootTest, SearchSwitches) {
  s.Load(StartFen);
  EXPECT_EQ(NullMoveSwitch, 1);
  EXPECT_EQ(NullMaterialLimitEnabled, 0);
  EXPECT_EQ(MultiCutSwitch, 1);
  EXPECT_EQ(HangingReductionPlyLimit, 4);
  EXPECT_EQ(SingularSwitch, 1);
  EXPECT_EQ(CheckExtensionPlyLimit, 99);
  EXPECT_EQ(FutilitySwitch, 1);
  EXPECT_EQ(PawnEndingExtensionSwitch, 0);
  // Black has only pawns here and White a rook, which turns on the material limit and the
  // pawn-ending extension and turns off multi-cut, singular and futility.
  s.Load("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
  EXPECT_EQ(NullMaterialLimitEnabled, 1);
  EXPECT_EQ(MultiCutSwitch, 0);
  EXPECT_EQ(HangingReductionPlyLimit, 99);  // Black has no piece at all
  EXPECT_EQ(SingularSwitch, 0);
  EXPECT_EQ(CheckExtensionPlyLimit, 4);
  EXPECT_EQ(FutilitySwitch, 0);
  EXPECT_EQ(PawnEndingExtensionSwitch, 1);
  s.Load("2r3k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  EXPECT_EQ(CheckExtensionPlyLimit, 4);
  EXPECT_EQ(HangingReductionPlyLimit, 4);
  // The option switches are read at load, so each change is followed by a new Load.
  ForwardPruning = 0;
  s.Load(StartFen);
  EXPECT_EQ(FutilitySwitch, 0);
  StyleMultiCut = 0;
  CombinationSingular = 0;
  s.Load(StartFen);
  EXPECT_EQ(MultiCutSwitch, 0);
  EXPECT_EQ(SingularSwitch, 0);
}

// Make and unmake keep the sum of these tables: after every move it equals a recount.
TEST_F(PrepareRootTest, MovesKeepThePieceSquareSumOfTheRootTables) {
  int checked = 0;
  for (const char* fen : {"2kr3r/pppq1ppp/2n1bn2/2b1p3/4P3/2NPBN2/PPPQBPPP/R4RK1 w - - 5 9", KiwipeteFen, EndgameFen}) {
    s.Load(fen);
    // The root's stored sum must first equal a recount before the children are checked.
    ASSERT_EQ(s.root->pstSum, RootPieceSquareSum(s.pos.get(), s.root->side));
    ForEachChild(s, [&](PlyState* child) {
      // While the callback runs, s.pos holds the child position, so the recount uses the child's
      // side.
      EXPECT_EQ(child->pstSum, RootPieceSquareSum(s.pos.get(), child->side)) << fen;
      checked++;
    });
  }
  // Requiring more than 60 checks shows that ForEachChild actually visited the moves of all three
  // roots.
  EXPECT_GT(checked, 60);
}
