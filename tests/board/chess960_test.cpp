// Chess960: castling fields of FENs, castling by the Chess960 rules through make and unmake,
// the king-takes-rook move text, and perft against stockfish's counts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/castling.h"
#include "board/game.h"
#include "board/make_move.h"
#include "board/position.h"
#include "board/legality.h"
#include "board/notation.h"
#include "base/engine_values.h"
#include "board/movegen.h"
#include "board/legal_count.h"
#include "board_fixture.h"
#include "chess960_perft_counts.h"

namespace {

int Sq(const char* name) { return (name[0] - 'a' + 1) + 8 * (name[1] - '1'); }

// The placement field of the board's FEN.
std::string Placement(const int8_t* board) {
  std::string text;
  for (int rank = 8; rank >= 1; rank--) {
    int gap = 0;
    for (int file = 1; file <= 8; file++) {
      int code = board[SquareOf(file, rank)];
      if (code == 0) {
        gap++;
        continue;
      }
      if (gap) text += char('0' + gap);
      gap = 0;
      text += PieceSide(code) == White ? UpperPieceLetter[code] : LowerPieceLetter[code];
    }
    if (gap) text += char('0' + gap);
    if (rank > 1) text += '/';
  }
  return text;
}

// ---- Castling fields -------------------------------------------------------------------

struct CastlingFieldCase {
  const char* fen;
  uint32_t flags;        // 0 with problem set: refused
  const char* rooks[4];  // White king side, White queen side, Black king side, Black queen side
  const char* problem;   // a word of the refusal, or null
};

class CastlingFields : public ::testing::TestWithParam<CastlingFieldCase> {};

TEST_P(CastlingFields, NameTheRooksOrAreRefused) {
  const CastlingFieldCase& c = GetParam();
  int8_t board[65];
  RootState state{};
  const char* problem = nullptr;
  const int parsed = ParseFen(c.fen, board, &state, &problem);
  if (c.problem) {
    EXPECT_EQ(parsed, 0) << c.fen;
    ASSERT_NE(problem, nullptr) << c.fen;
    EXPECT_NE(std::string(problem).find(c.problem), std::string::npos) << problem;
    return;
  }
  ASSERT_EQ(parsed, 1) << c.fen;
  EXPECT_EQ(state.flags & AllCastling, c.flags) << c.fen;
  EXPECT_EQ(IsPlayablePosition(board, &state), 1) << c.fen;
  for (int i = 0; i < 4; i++) {
    if (c.rooks[i] == nullptr) continue;
    EXPECT_EQ(CastlingRookSquare(state, i / 2, i % 2), Sq(c.rooks[i])) << c.fen << " right " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chess960, CastlingFields,
    ::testing::Values(
        // File letters and X-FEN name the same rooks.
        CastlingFieldCase{
            "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", 0x3C0, {"h1", "f1", "h8", "f8"}, nullptr},
        CastlingFieldCase{
            "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", 0x3C0, {"h1", "f1", "h8", "f8"}, nullptr},
        CastlingFieldCase{
            "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w Hfk - 0 1", 0x2C0, {"h1", nullptr, "h8", "f8"}, nullptr},
        CastlingFieldCase{StartFen, 0x3C0, {"h1", "a1", "h8", "a8"}, nullptr},
        // An inner rook needs its file; K takes the outermost one.
        CastlingFieldCase{"4k3/8/8/8/8/8/8/4K1RR w G - 0 1", WhiteKingSide, {"g1"}, nullptr},
        CastlingFieldCase{"4k3/8/8/8/8/8/8/4K1RR w K - 0 1", WhiteKingSide, {"h1"}, nullptr},
        CastlingFieldCase{
            "rr2k3/8/8/8/8/8/8/4K3 w b - 0 1", BlackQueenSide, {nullptr, nullptr, nullptr, "b8"}, nullptr},
        CastlingFieldCase{
            "rr2k3/8/8/8/8/8/8/4K3 w q - 0 1", BlackQueenSide, {nullptr, nullptr, nullptr, "a8"}, nullptr},
        // A king beside its rook, and the same rook named twice.
        CastlingFieldCase{"4k3/8/8/8/8/8/8/RK4R1 w AG - 0 1", 0x300, {"g1", "a1"}, nullptr},
        CastlingFieldCase{"4k3/8/8/8/8/8/8/4K2R w KH - 0 1", WhiteKingSide, {"h1"}, nullptr},
        // Refused.
        CastlingFieldCase{"4k3/8/8/8/8/8/8/4K1RR w GH - 0 1", 0, {}, "two castling rooks"},
        CastlingFieldCase{"4k3/8/8/8/8/8/8/4K1RR w KG - 0 1", 0, {}, "two castling rooks"},
        CastlingFieldCase{"4k3/8/8/8/8/8/8/4K2R w F - 0 1", 0, {}, "without a rook"},
        CastlingFieldCase{"4k3/8/8/8/8/8/8/4K2R w Q - 0 1", 0, {}, "without a rook"},
        CastlingFieldCase{"4k3/8/8/8/8/8/8/4K2R w h - 0 1", 0, {}, "without a rook"},
        CastlingFieldCase{"4k3/8/8/8/8/8/8/4K2n w H - 0 1", 0, {}, "without a rook"},
        CastlingFieldCase{"4k3/8/8/8/8/8/4K3/7R w H - 0 1", 0, {}, "not on its back rank"},
        CastlingFieldCase{"4k3/8/8/8/8/8/4K3/7R w K - 0 1", 0, {}, "not on its back rank"},
        CastlingFieldCase{"4k3/8/8/8/8/8/8/4K2R w K1 - 0 1", 0, {}, "neither KQkq nor a file"}));

// ---- Castling moves ----------------------------------------------------------------------

// A game set up from a FEN as "position fen" does, in the given notation; the position the
// search would get is loaded beside it.
class Chess960Game : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(AllocateGameHistory(), 1); }
  void TearDown() override {
    FreeGameHistory();
    Chess960Notation = 0;
  }

  void Start(const char* fen, int notation) {
    int8_t board[65];
    RootState state;
    ASSERT_EQ(ParseFen(fen, board, &state), 1) << fen;
    ASSERT_EQ(IsPlayablePosition(board, &state), 1) << fen;
    Chess960Notation = notation;
    SetGameRoot(board, state);
  }

  std::string Text(Move move) {
    char text[16];
    MoveToText(text, move);
    return text + 1;
  }

  std::unique_ptr<Position> pos{new Position()};
};

struct CastlingCase {
  const char* fen;
  const char* text;   // in Chess960 notation
  const char* after;  // placement after the castling
  uint32_t rightsAfter;
};

class CastlingMoves : public Chess960Game, public ::testing::WithParamInterface<CastlingCase> {};

// King and rook end on the g and f (c and d) files whatever their squares, the rights of the
// mover go, and make and unmake keep every record exact.
TEST_P(CastlingMoves, EndOnTheStandardSquares) {
  const CastlingCase& c = GetParam();
  Start(c.fen, 1);
  const Move move = ParseLegalGameMove(c.text);
  ASSERT_NE(move, 0u) << c.fen << " " << c.text;
  EXPECT_TRUE(move & MoveCastle);
  EXPECT_EQ(Text(move), c.text);

  LoadRootIntoPosition(pos.get());
  PlyState* root = &pos->plies[0];
  const std::string before = Placement(pos->board);
  root->move = move;
  PlyState* next = MakeMove(pos.get(), root);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(Placement(pos->board), c.after);
  EXPECT_EQ(next->flags & AllCastling, c.rightsAfter);
  EXPECT_TRUE(PositionIsOk(pos.get(), next));
  UnmakeMove(pos.get(), root);
  EXPECT_EQ(Placement(pos->board), before);
  EXPECT_TRUE(PositionIsOk(pos.get(), root));

  ASSERT_EQ(ApplyGameMove(move), 1);
  EXPECT_EQ(Placement(RootBoard), c.after);
  EXPECT_EQ(GameHistory[GameLength].flags & AllCastling, c.rightsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Chess960, CastlingMoves,
    ::testing::Values(
        CastlingCase{"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", "4k3/8/8/8/8/8/8/5RK1", 0},  // king and rook swap
        CastlingCase{"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", "d1c1", "4k3/8/8/8/8/8/8/2KR4",
                     0},                                                                   // the same on the queen side
        CastlingCase{"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", "4k3/8/8/8/8/8/8/5RK1", 0},  // the king stays
        CastlingCase{"4k3/8/8/8/8/8/8/R1K5 w A - 0 1", "c1a1", "4k3/8/8/8/8/8/8/2KR4", 0},
        CastlingCase{"4k3/8/8/8/8/8/8/4KR2 w F - 0 1", "e1f1", "4k3/8/8/8/8/8/8/5RK1", 0},  // the rook stays
        CastlingCase{"4k3/8/8/8/8/8/8/R2K4 w A - 0 1", "d1a1", "4k3/8/8/8/8/8/8/2KR4", 0},
        CastlingCase{"4k3/8/8/8/8/8/8/RK5R w HA - 0 1", "b1h1", "4k3/8/8/8/8/8/8/R4RK1", 0},  // the king's long walk
        CastlingCase{"4k3/8/8/8/8/8/8/RK5R w HA - 0 1", "b1a1", "4k3/8/8/8/8/8/8/2KR3R", 0},
        CastlingCase{"r3k1r1/8/8/8/8/8/8/R3K2R b KQga - 0 1", "e8g8", "r4rk1/8/8/8/8/8/8/R3K2R", 0x300},
        CastlingCase{"1r4kr/8/8/8/8/8/8/1R4KR b HBhb - 0 1", "g8b8", "2kr3r/8/8/8/8/8/8/1R4KR", 0x300}));

// ---- Legality and notation ------------------------------------------------------------

struct TextCase {
  const char* fen;
  int notation;  // UCI_Chess960
  const char* text;
  const char* written;  // the move's text back, or null when the text is refused
};

class CastlingTexts : public Chess960Game, public ::testing::WithParamInterface<TextCase> {};

TEST_P(CastlingTexts, AreReadAndWrittenInTheModesNotation) {
  const TextCase& c = GetParam();
  Start(c.fen, c.notation);
  const Move move = ParseLegalGameMove(c.text);
  if (c.written == nullptr) {
    EXPECT_EQ(move, 0u) << c.fen << " " << c.text;
    return;
  }
  ASSERT_NE(move, 0u) << c.fen << " " << c.text;
  EXPECT_EQ(Text(move), c.written);
}

INSTANTIATE_TEST_SUITE_P(Chess960, CastlingTexts,
                         ::testing::Values(
                             // The standard castling: the king's step without Chess960, its rook with.
                             TextCase{CastlingFen, 0, "e1g1", "e1g1"}, TextCase{CastlingFen, 0, "e1c1", "e1c1"},
                             TextCase{CastlingFen, 0, "e1h1", nullptr}, TextCase{CastlingFen, 0, "e1a1", nullptr},
                             TextCase{CastlingFen, 1, "e1h1", "e1h1"}, TextCase{CastlingFen, 1, "e1a1", "e1a1"},
                             TextCase{CastlingFen, 1, "e1g1", nullptr}, TextCase{CastlingFen, 1, "e1c1", nullptr},
                             // Any other castling is the king taking its rook in both modes; a king beside the
                             // c-file steps there without castling.
                             TextCase{"4k3/8/8/8/8/8/8/RK5R w HA - 0 1", 0, "b1h1", "b1h1"},
                             TextCase{"4k3/8/8/8/8/8/8/RK5R w HA - 0 1", 1, "b1a1", "b1a1"},
                             TextCase{"4k3/8/8/8/8/8/8/RK5R w HA - 0 1", 1, "b1c1", "b1c1"},
                             TextCase{"4k3/8/8/8/8/8/8/RK5R w HA - 0 1", 1, "b1d1", nullptr},
                             TextCase{"4k3/8/8/8/8/8/8/RK5R w HA - 0 1", 1, "b1g1", nullptr},
                             // The right belongs to one rook only.
                             TextCase{"4k3/8/8/8/8/8/8/4K1RR w G - 0 1", 1, "e1g1", "e1g1"},
                             TextCase{"4k3/8/8/8/8/8/8/4K1RR w G - 0 1", 1, "e1h1", nullptr},
                             // Path, target and start must be safe, crossed squares empty; the rook leaving b1
                             // must not open the c-file king to a rook or queen in the corner.
                             TextCase{"4r1k1/8/8/8/8/8/8/RK5R w HA - 0 1", 1, "b1h1", nullptr},
                             TextCase{"6k1/8/8/8/8/8/8/RK3N1R w HA - 0 1", 1, "b1h1", nullptr},
                             TextCase{"6k1/8/8/8/8/8/8/rRK4R w HB - 0 1", 1, "c1b1", nullptr},
                             TextCase{"6k1/8/8/8/8/8/8/qRK4R w HB - 0 1", 1, "c1b1", nullptr},
                             TextCase{"6k1/8/8/8/8/8/8/bRK4R w HB - 0 1", 1, "c1b1", "c1b1"},
                             TextCase{"1r4k1/8/8/8/8/8/8/1RK4R w HB - 0 1", 1, "c1b1", "c1b1"}));

// Rights go with their king and rook: a move of either, or the rook's capture.
TEST_F(Chess960Game, RightsFollowTheirRooks) {
  struct {
    const char* text;
    uint32_t rights;
  } cases[] = {{"b1b2", 0x2C0}, {"g1g8", WhiteQueenSide | BlackQueenSide}, {"e1d1", 0x0C0}, {"e1f2", 0x0C0}};
  for (const auto& c : cases) {
    Start("1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", 1);
    ASSERT_EQ(GameHistory[0].flags & AllCastling, AllCastling);
    const Move move = ParseLegalGameMove(c.text);
    ASSERT_NE(move, 0u) << c.text;
    ASSERT_EQ(ApplyGameMove(move), 1);
    EXPECT_EQ(GameHistory[1].flags & AllCastling, c.rights) << c.text;
    LoadRootIntoPosition(pos.get());
    EXPECT_TRUE(PositionIsOk(pos.get(), &pos->plies[0])) << c.text;
  }
}

// Once the castling rook has left (or been taken), the king's step onto its square is a
// plain king move in either notation.
TEST_F(Chess960Game, KingStepOntoTheRooksOldSquareIsPlain) {
  for (int notation : {0, 1}) {
    for (const char* rookMove : {"a1a2", "a1a8"}) {
      Start("r3k3/8/8/8/8/8/8/RK6 w Aa - 0 1", notation);
      for (const char* text : {rookMove, "e8e7"}) {
        const Move move = ParseLegalGameMove(text);
        ASSERT_NE(move, 0u) << text;
        ASSERT_EQ(ApplyGameMove(move), 1);
      }
      const Move step = ParseLegalGameMove("b1a1");
      ASSERT_NE(step, 0u) << rookMove << " notation " << notation;
      EXPECT_FALSE(step & MoveCastle);
      EXPECT_EQ(Text(step), "b1a1");
    }
  }
}

// Stored castling words are plausible exactly as the position's layout allows.
TEST_F(Chess960Game, PlausibleCastlingFollowsTheLayout) {
  Start("4k3/8/8/8/8/8/8/5KR1 w G - 0 1", 1);
  LoadRootIntoPosition(pos.get());
  const Move castle = ParseLegalGameMove("f1g1");
  ASSERT_NE(castle, 0u);
  EXPECT_EQ(IsMovePlausible(castle, pos->board, pos->plies[0].flags, &pos->castling), 1);
  EXPECT_EQ(IsMovePlausible(castle, pos->board, 0, &pos->castling), 0);    // no right
  EXPECT_EQ(IsMovePlausible(castle, pos->board, pos->plies[0].flags), 0);  // the standard squares
  EXPECT_EQ(IsMovePlausible(castle | MoveDoubleStep, pos->board, pos->plies[0].flags, &pos->castling), 0);
}

// ---- Perft -------------------------------------------------------------------------------

uint64_t CountFrom(const char* fen, int depth) {
  BoardSetup b;
  PlyState* root = b.Load(fen);
  return Perft(b.pos.get(), root, depth);
}

class Chess960Perft : public ::testing::TestWithParam<int> {};

// The fast tier goes to depth 5 in an optimised build; the sanitizer build, which checks the
// whole position after every make and unmake, stops at depth 4.
#ifdef NDEBUG
constexpr int FastTierDepth = 5;
#else
constexpr int FastTierDepth = 4;
#endif

TEST_P(Chess960Perft, MatchesStockfish) {
  const Chess960PerftCase& c = Chess960PerftCases[GetParam()];
  for (int depth = 1; depth <= FastTierDepth; depth++)
    EXPECT_EQ(CountFrom(c.fen, depth), c.nodes[depth]) << c.fen << " depth " << depth;
}

INSTANTIATE_TEST_SUITE_P(Positions, Chess960Perft,
                         ::testing::Range(0, int(sizeof Chess960PerftCases / sizeof Chess960PerftCases[0])));

class SlowChess960Perft : public ::testing::TestWithParam<int> {};

TEST_P(SlowChess960Perft, MatchesStockfish) {
  const Chess960PerftCase& c = Chess960PerftCases[GetParam()];
  EXPECT_EQ(CountFrom(c.fen, 6), c.nodes[6]) << c.fen << " depth 6";
}

INSTANTIATE_TEST_SUITE_P(SlowPositions, SlowChess960Perft,
                         ::testing::Range(0, int(sizeof Chess960PerftCases / sizeof Chess960PerftCases[0])));

}  // namespace
