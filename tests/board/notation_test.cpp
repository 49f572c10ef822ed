// Positions and moves as text: FEN read (any text safe, unplayable set-ups refused), and moves
// read and written in coordinate notation.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>
#include "board/notation.h"
#include "board/legality.h"
#include "board/board_fixture.h"
#include "base/types.h"

namespace {

// Square index from a name such as "e3". File a..h gives 1..8 and each rank adds 8, so a1 is 1, h8
// is 64 and e3 is 5 + 8*2 = 21. Index 0 is never a square.
int Sq(const char* name) { return (name[0] - 'a' + 1) + 8 * (name[1] - '1'); }

// A FEN text, the value ParseFen should return for it and, when that value is 1, the side and
// flags it should leave in the root state.
struct FenCase {
  const char* fen;
  int result;
  int side;
  uint32_t flags;
};

class FenCases : public ::testing::TestWithParam<FenCase> {};

TEST_P(FenCases, ParsesAsExpected) {
  const FenCase& c = GetParam();
  int8_t board[65];
  // The board is filled with 7, and the state gets side -5 and flags 0xFFFF. No parse writes these
  // marks, so the checks below can tell which bytes the parse touched.
  std::memset(board, 7, sizeof board);
  RootState state{-5, 0xFFFF, {}};
  EXPECT_EQ(ParseFen(c.fen, board, &state), c.result);
  if (c.result == 1) {
    EXPECT_EQ(state.side, c.side);
    EXPECT_EQ(state.flags, c.flags);
    EXPECT_EQ(board[0], 7);  // index 0 untouched
  } else {
    EXPECT_EQ(state.side, -5);  // a failed parse leaves board and state as they were
    EXPECT_EQ(board[1], 7);
  }
}

// Only the placement and the side letter are required. Castling and en passant fields may be
// missing, cut off or run together. A castling letter outside KQkq, or one without its rook, fails
// the parse. In these cases an en passant square reaches the flags only when a pawn has just
// passed it and the side to move can take it: e3 with Black to move ORs Sq("e3") = 21 into them.
// Boards without kings still parse, because playability is left to IsPlayablePosition.
INSTANTIATE_TEST_SUITE_P(
    Fen, FenCases,
    ::testing::Values(
        FenCase{"8/8/8/8/8/8/8/8 w", 1, 0, 0}, FenCase{StartFen, 1, 0, 0x3C0},
        FenCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1", 0, 0, 0},  // K without a king-side rook
        FenCase{"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", 1, 1, 0x240},
        FenCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1", 1, 0, 0x3C0},  // e3, White to move
        FenCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 1, 1, 0x3C0 | 21},
        FenCase{"rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 2", 1, 0, 0x3C0 | 45},
        FenCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e3 0 1", 1, 1, 0x3C0},  // no pawn passed e3
        FenCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq z3 0 1", 1, 1, 0x3C0},
        FenCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkX - 0 1", 0, 0, 0},  // X is no castling letter
        FenCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -x", 1, 0, 0},
        FenCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 1, 0, 0},
        FenCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR wKQkq", 1, 0, 0},
        FenCase{"4k3/8/8/8/8/8/8/4K3 b", 1, 1, 0}, FenCase{"7/8/8/8/8/8/8/8 w", 1, 0, 0},  // a rank ended early by '/'
        FenCase{"44/8/8/8/8/8/8/8 w", 1, 0, 0},                                            // digits adding up to eight
        FenCase{"8/8/8/8/8/8/8/X7 w", 0, 0, 0},                                            // not a piece letter
        FenCase{"8/8/8/8/8/8/8/8K w", 0, 0, 0},  // eighth file followed by a piece
        FenCase{"9/8/8/8/8/8/8/8 w", 1, 0, 0},   // a count past the eighth file ends the rank
        FenCase{"8/8/8/8/8/8/8/8 x", 0, 0, 0}, FenCase{"8/8/8/8/8/8/8/8", 0, 0, 0}, FenCase{"8/8/8", 0, 0, 0},
        FenCase{"", 0, 0, 0}, FenCase{"rnbqkbnr/pppp", 0, 0, 0}));

// Kiwipete's pieces land where Sq names them. This shows that the first FEN rank fills squares
// 57..64 and the last fills 1..8.
TEST(Fen, PlacesPiecesRankByRank) {
  int8_t board[65] = {};
  RootState state;
  ASSERT_EQ(ParseFen(KiwipeteFen, board, &state), 1);
  EXPECT_EQ(board[Sq("a8")], BRook);
  EXPECT_EQ(board[Sq("e8")], BKing);
  EXPECT_EQ(board[Sq("e7")], BQueen);
  EXPECT_EQ(board[Sq("d5")], WPawn);
  EXPECT_EQ(board[Sq("e5")], WKnight);
  EXPECT_EQ(board[Sq("h3")], BPawn);
  EXPECT_EQ(board[Sq("f3")], WQueen);
  EXPECT_EQ(board[Sq("e1")], WKing);
  EXPECT_EQ(board[Sq("b1")], 0);
  EXPECT_EQ(state.flags, 0x3C0u);
}

TEST(Fen, StartPosition) {
  int8_t board[65];
  RootState state;
  SetStartPosition(board, &state);
  // White's back-rank codes from a1 to h1. The check on Black's back rank shows that each Black
  // code is the White one plus 8.
  const int8_t rank1[8] = {6, 3, 5, 7, 1, 5, 3, 6};
  // SetStartPosition writes -1 at index 0, while ParseFen leaves that index alone.
  EXPECT_EQ(board[0], -1);
  for (int f = 0; f < 8; f++) {
    EXPECT_EQ(board[1 + f], rank1[f]);
    EXPECT_EQ(board[9 + f], WPawn);
    EXPECT_EQ(board[49 + f], BPawn);
    EXPECT_EQ(board[57 + f], rank1[f] + 8);
    // Ranks 3 to 6, squares 17..48, must be empty.
    for (int r = 3; r <= 6; r++) EXPECT_EQ(board[f + 1 + 8 * (r - 1)], 0);
  }
  EXPECT_EQ(state.side, 0);
  EXPECT_EQ(state.flags, 0x3C0u);
}

// Junk, cut-short and very long texts never read past their end or write past the board.
TEST(Fen, AnyTextIsSafe) {
  // The seed is fixed, so a failing text comes back on each run.
  std::mt19937 random(7);
  // The characters FEN uses, plus a tab, so the random strings mix valid tokens with misplaced
  // ones.
  const std::string alphabet = "rnbqkpRNBQKP12345678/ -wbKQkqa3e6h9x\t";
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1";
  // The board is handed in at guard + 1. So guard[0] is the byte before it, guard[1] is board
  // index 0, and guard[66..79] lie past square 64. All start as 0x55 and must stay that way.
  int8_t guard[80];
  for (int i = 0; i < 20000; i++) {
    std::string text;
    if (i % 3 == 0) {
      // Every third text is a prefix of a full FEN, from empty to whole, so that input is cut
      // short inside each field.
      text = start.substr(0, random() % (start.size() + 1));
    } else {
      int length = int(random() % 80);
      for (int k = 0; k < length; k++) text += alphabet[random() % alphabet.size()];
    }
    std::memset(guard, 0x55, sizeof guard);
    RootState state{0, 0, {}};
    int result = ParseFen(text.c_str(), guard + 1, &state);
    ASSERT_TRUE(result == 0 || result == 1);
    ASSERT_EQ(guard[0], 0x55);
    ASSERT_EQ(guard[1], 0x55);  // board index 0
    for (int k = 66; k < 80; k++) ASSERT_EQ(guard[k], 0x55);
    // A successful parse must keep the flags within ten bits.
    if (result) { ASSERT_TRUE(state.flags <= 0x3FF); }
  }
  // 100 KiB of slashes ends far too many ranks and fails. The full FEN followed by 100 KiB of 'K'
  // still parses, so text after the fields that are read is not an error. A rank of 100 KiB of '0'
  // fails, and so does null text.
  std::string huge(100 * 1024, '/');
  int8_t board[65];
  RootState state;
  EXPECT_EQ(ParseFen(huge.c_str(), board, &state), 0);
  std::string longTail = start + std::string(100 * 1024, 'K');
  EXPECT_EQ(ParseFen(longTail.c_str(), board, &state), 1);
  std::string longRank = std::string(100 * 1024, '0');
  EXPECT_EQ(ParseFen(longRank.c_str(), board, &state), 0);
  EXPECT_EQ(ParseFen(nullptr, board, &state), 0);
}

// A FEN and the 0 or 1 that IsPlayablePosition should give. Each FEN must first parse.
struct PlayableCase {
  const char* fen;
  int playable;
};

class PlayableCases : public ::testing::TestWithParam<PlayableCase> {};

TEST_P(PlayableCases, JudgesTheBoard) {
  int8_t board[65];
  RootState state;
  ASSERT_EQ(ParseFen(GetParam().fen, board, &state), 1);
  EXPECT_EQ(IsPlayablePosition(board, &state), GetParam().playable) << GetParam().fen;
}

// Each refused case breaks one rule that parsing does not check: one king a side, no pawn on the
// first or last rank, the side not to move out of check, kings apart, at most sixteen pieces a
// side, and room in the piece slots. Ten knights or nine queens fit, fifteen knights do not.
INSTANTIATE_TEST_SUITE_P(
    Fen, PlayableCases,
    ::testing::Values(PlayableCase{StartFen, 1}, PlayableCase{"8/8/8/8/8/8/8/8 w", 0},  // no kings
                      PlayableCase{"4k3/8/8/8/8/8/8/4K2K w - -", 0},                    // two White kings
                      PlayableCase{"4k3/8/8/8/8/8/8/8 w - -", 0},                       // no White king
                      PlayableCase{"P3k3/8/8/8/8/8/8/4K3 w - -", 0},                    // pawn on rank 8
                      PlayableCase{"4k3/8/8/8/8/8/8/p3K3 w - -", 0},                    // pawn on rank 1
                      PlayableCase{"4k3/8/8/8/8/8/8/4K2R w - -", 1},
                      PlayableCase{"4k3/8/8/8/8/8/8/4R1K1 w - -", 0},  // side not to move in check
                      PlayableCase{"4k3/8/8/8/8/8/8/4R1K1 b - -", 1},  // side to move in check is fine
                      PlayableCase{"4k3/8/8/8/8/8/3K4/4q3 w - -", 1},
                      PlayableCase{"3k4/4K3/8/8/8/8/8/8 w - -", 0},              // kings touching
                      PlayableCase{"NNNNkNNN/NNNNNNNN/8/8/8/8/8/4K3 b - -", 0},  // 15 knights: more than the slots hold
                      PlayableCase{"NNNNkNNN/NNN5/8/8/8/8/8/4K3 b - -", 1},      // ten knights
                      PlayableCase{"QQQQkQQQ/QQ6/8/8/8/8/8/4K3 b - -", 1},       // nine queens
                      PlayableCase{"4k3/8/8/8/NNNNNNNN/8/PPPPPPPP/4K3 w - -", 0},  // seventeen White pieces
                      PlayableCase{"1nbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQk - 0 1", 1}));

// A board that parses, paired with state that contradicts it. Each change on its own (a castling
// right, the en passant square, the side or a board code) makes the position unplayable.
TEST(Fen, PlayableRejectsStateThatDoesNotFitTheBoard) {
  int8_t board[65];
  RootState state;
  ASSERT_EQ(ParseFen("4k3/8/8/8/8/8/8/4K3 w - -", board, &state), 1);
  state.flags = WhiteKingSide;
  EXPECT_EQ(IsPlayablePosition(board, &state), 0);
  state.flags = 45;  // e6 without a Black pawn on e5
  EXPECT_EQ(IsPlayablePosition(board, &state), 0);
  state.flags = 0;
  state.side = 2;
  EXPECT_EQ(IsPlayablePosition(board, &state), 0);
  // Index 10 is b2.
  board[10] = 4;  // not a piece code
  state.side = 0;
  EXPECT_EQ(IsPlayablePosition(board, &state), 0);
}

}  // namespace

namespace {

// A position, the move text and the Move word that ParseMoveText should return. A word of 0 means
// the text is refused.
struct ParseCase {
  const char* fen;
  const char* text;
  Move expected;
};

class MoveTextCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MoveTextCases, ParsesAgainstTheBoard) {
  int8_t board[65];
  RootState state;
  ASSERT_EQ(ParseFen(GetParam().fen, board, &state), 1);
  // The side comes from the parsed state, so promotions and en passant are read against the side
  // to move.
  EXPECT_EQ(ParseMoveText(board, GetParam().text, state.side), GetParam().expected) << GetParam().text;
}

// The text is four coordinates with at most a promotion letter after them. Trailing characters as
// in e2e4e or e2e4qq, a square off the board, a short text or an empty from-square all give 0. The
// same "e5d6" gives an en passant capture when the state holds d6, and a plain capture when a
// knight stands on d6.
INSTANTIATE_TEST_SUITE_P(
    MoveText, MoveTextCases,
    ::testing::Values(
        ParseCase{StartFen, "e2e4", 0x20800E8D}, ParseCase{StartFen, "E2E4", 0x20800E8D},           // upper-case files
        ParseCase{StartFen, "g1f3", MakeMoveWord(7, 22, WKnight)}, ParseCase{StartFen, "e3e4", 0},  // empty from-square
        ParseCase{StartFen, "e7e8x", 0}, ParseCase{StartFen, "e2e9", 0}, ParseCase{StartFen, "i2i4", 0},
        ParseCase{StartFen, "e2e4e", 0}, ParseCase{StartFen, "e2e", 0}, ParseCase{StartFen, "", 0},
        ParseCase{StartFen, "e2e4qq", 0},
        ParseCase{"3k4/4P3/8/8/8/8/8/4K3 w - -", "e7e8Q", MakeMoveWord(53, 61, WPawn, 0, WQueen)},
        ParseCase{"4k3/8/8/8/8/8/4p3/K7 b - -", "e2e1q", MakeMoveWord(13, 5, BPawn, 0, BQueen)},
        ParseCase{"4k3/8/8/8/8/8/4p3/K7 b - -", "e2e1n", MakeMoveWord(13, 5, BPawn, 0, BKnight)},
        ParseCase{"4k3/8/8/8/8/8/8/4K2R w - -", "e1g1", 0x8400385},  // castling whatever the rights
        ParseCase{"4k3/8/8/8/8/8/8/4K2R w - -", "e1f1", MakeMoveWord(5, 6, WKing)},
        ParseCase{"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", MakeMoveWord(37, 44, WPawn, BPawn) | MoveEnPassant},
        ParseCase{"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", "e4d3", MakeMoveWord(29, 20, BPawn, WPawn) | MoveEnPassant},
        ParseCase{"4k3/8/3n4/4P3/8/8/8/4K3 w - -", "e5d6", MakeMoveWord(37, 44, WPawn, BKnight)}));

// A very long text and a null text both give 0.
TEST(MoveText, AnyLengthIsSafe) {
  int8_t board[65];
  RootState state;
  SetStartPosition(board, &state);
  std::string longText(100 * 1024, 'e');
  EXPECT_EQ(ParseMoveText(board, longText.c_str(), 0), 0u);
  EXPECT_EQ(ParseMoveText(board, nullptr, 0), 0u);
}

// A move with its expected coordinate text and long text.
struct TextCase {
  Move move;
  const char* coordinate;
  const char* longForm;
};

class MoveWriteCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(MoveWriteCases, WritesBothForms) {
  char buffer[32];
  const TextCase& c = GetParam();
  // MoveToText returns the length it wrote. The coordinate form begins with a space, so " e2e4"
  // has length 5.
  EXPECT_EQ(MoveToText(buffer, c.move), int(std::string(c.coordinate).size()));
  EXPECT_STREQ(buffer, c.coordinate);
  EXPECT_EQ(MoveToLongText(buffer, c.move, 0), int(std::string(c.longForm).size()));
  EXPECT_STREQ(buffer, c.longForm);
  // With 1 as the last argument, MoveToLongText puts a space before the long form and returns one
  // more.
  EXPECT_EQ(MoveToLongText(buffer, c.move, 1), int(std::string(c.longForm).size()) + 1);
  EXPECT_EQ(std::string(buffer), std::string(" ") + c.longForm);
}

// In these cases the coordinate form writes squares and a lower-case promotion letter. The long
// form names the piece unless it is a pawn, uses '-' for a quiet move and 'x' for a capture,
// writes promotions in upper case, and writes castling as O-O or O-O-O.
INSTANTIATE_TEST_SUITE_P(
    MoveText, MoveWriteCases,
    ::testing::Values(TextCase{0x20800E8D, " e2e4", "e2-e4"}, TextCase{MakeMoveWord(7, 22, WKnight), " g1f3", "Ng1-f3"},
                      TextCase{0x8400385, " e1g1", "O-O"}, TextCase{0xA401DBD, " e8c8", "O-O-O"},
                      TextCase{MakeMoveWord(37, 44, WPawn, BPawn) | MoveEnPassant, " e5d6", "e5xd6"},
                      TextCase{MakeMoveWord(53, 60, WPawn, BQueen, WQueen), " e7d8q", "e7xd8Q"},
                      TextCase{MakeMoveWord(50, 57, WPawn, BRook, WKnight), " b7a8n", "b7xa8N"},
                      TextCase{MakeMoveWord(13, 5, BPawn, 0, BBishop), " e2e1b", "e2-e1B"}));

}  // namespace
