#include <cstring>
#include "board/notation.h"
#include "base/types.h"
#include "board/castling.h"
#include "base/engine_values.h"

namespace {

int PieceFromLetter(char c) {
  switch (c) {
    case 'K': return WKing;
    case 'P': return WPawn;
    case 'N': return WKnight;
    case 'B': return WBishop;
    case 'R': return WRook;
    case 'Q': return WQueen;
    case 'k': return BKing;
    case 'p': return BPawn;
    case 'n': return BKnight;
    case 'b': return BBishop;
    case 'r': return BRook;
    case 'q': return BQueen;
    default: return 0;
  }
}

// Reads the eight ranks; returns the text after the placement, or null when malformed.
// Every read stops at the terminating zero, so cut or overlong texts are safe.
const char* ParsePlacement(const char* p, int8_t board[65]) {
  for (int rank = 8; rank >= 1; rank--) {
    int file = 0;  // squares of this rank passed so far
    for (;;) {
      char c = *p;
      if (file > 7) {
        if (c != '/' && c != ' ') return nullptr;
        p++;
        break;
      }
      if (c == '/' || c == ' ') {
        p++;
        break;
      }
      if (c >= '0' && c <= '9') {
        file += c - '0';
      } else {
        int code = PieceFromLetter(c);
        if (code == 0) return nullptr;
        board[SquareOf(file + 1, rank)] = int8_t(code);
        file++;
      }
      p++;
    }
  }
  return p;
}

// The castling field: '-', or letters up to a blank or the end of the text. K/Q (k/q) take
// the outermost rook of that side of the king, a file letter the rook on that file (upper
// case for White). Every letter must fit the board: king and rook on the back rank, the rook
// where the letter says, at most one rook per side of the king. Returns null on a misfit.
const char* ParseCastling(const char* p, const int8_t board[65], uint32_t* flags, uint8_t rooks[2][2], bool* more,
                          const char** problem) {
  *more = false;
  if (*p == '-') {
    if (p[1] != ' ') return p;
    *more = true;
    return p + 2;
  }
  for (; *p != ' '; p++) {
    const char c = *p;
    if (c == 0) return p;
    const bool upper = c >= 'A' && c <= 'Z';
    const char lower = upper ? char(c - 'A' + 'a') : c;
    if (lower != 'k' && lower != 'q' && (lower < 'a' || lower > 'h')) {
      *problem = "the castling field holds a letter that is neither KQkq nor a file";
      return nullptr;
    }
    const int side = upper ? White : Black;
    const int rank = side == White ? 1 : 8;
    const int king = WKing + side * BlackBit, rook = WRook + side * BlackBit;
    int kingFile = 0;
    for (int file = 1; file <= 8; file++)
      if (board[SquareOf(file, rank)] == king) kingFile = file;
    if (kingFile == 0) {
      *problem = "a castling right for a king that is not on its back rank";
      return nullptr;
    }
    int rookFile = 0;
    if (lower == 'k') {
      for (int file = 8; file > kingFile && rookFile == 0; file--)
        if (board[SquareOf(file, rank)] == rook) rookFile = file;
    } else if (lower == 'q') {
      for (int file = 1; file < kingFile && rookFile == 0; file++)
        if (board[SquareOf(file, rank)] == rook) rookFile = file;
    } else if (board[SquareOf(lower - 'a' + 1, rank)] == rook) {
      rookFile = lower - 'a' + 1;
    }
    if (rookFile == 0) {
      *problem = "a castling right without a rook of that side where the castling field says";
      return nullptr;
    }
    const int wing = rookFile > kingFile ? 0 : 1;
    const int square = SquareOf(rookFile, rank);
    const uint32_t right =
        side == White ? (wing ? WhiteQueenSide : WhiteKingSide) : (wing ? BlackQueenSide : BlackKingSide);
    if ((*flags & right) && rooks[side][wing] != square) {
      *problem = "two castling rooks on one side of the king";
      return nullptr;
    }
    *flags |= right;
    rooks[side][wing] = uint8_t(square);
  }
  *more = true;
  return p + 1;
}

// An en-passant square counts only when a pawn can just have passed over it: empty, the
// pawn that moved two squares beyond it and its start square empty.
bool EnPassantFits(const int8_t board[65], int side, int square) {
  int moved = side == White ? square - 8 : square + 8;
  int start = side == White ? square + 8 : square - 8;
  int pawn = side == White ? BPawn : WPawn;
  return board[square] == 0 && board[moved] == pawn && board[start] == 0;
}

}  // namespace

int ParseFen(const char* text, int8_t board[65], RootState* state, const char** problem) {
  const char* ignored = nullptr;
  if (problem == nullptr) problem = &ignored;
  *problem = "the piece placement or the side to move is malformed";
  if (text == nullptr) return 0;
  int8_t squares[65];
  std::memset(squares, 0, sizeof squares);
  const char* p = ParsePlacement(text, squares);
  if (p == nullptr) return 0;
  int side;
  if (*p == 'w') side = White;
  else if (*p == 'b') side = Black;
  else return 0;
  p++;

  uint32_t flags = 0;
  uint8_t rooks[2][2] = {};
  bool more = *p == ' ';
  if (more) p = ParseCastling(p + 1, squares, &flags, rooks, &more, problem);
  if (p == nullptr) return 0;
  if (more && p[0] >= 'a' && p[0] <= 'h' && p[1] >= '1' && p[1] <= '8') {
    int square = (p[0] - 'a' + 1) + 8 * (p[1] - '1');
    bool rankFits = side == Black ? (square >= 17 && square <= 24) : (square >= 41 && square <= 48);
    if (rankFits && EnPassantFits(squares, side, square)) flags |= uint32_t(square);
  }

  std::memcpy(board + 1, squares + 1, 64);
  state->side = side;
  state->flags = flags;
  std::memcpy(state->castleRook, rooks, sizeof rooks);
  *problem = nullptr;
  return 1;
}

void SetStartPosition(int8_t board[65], RootState* state) {
  static const int8_t BackRank[8] = {WRook, WKnight, WBishop, WQueen, WKing, WBishop, WKnight, WRook};
  board[0] = -1;
  for (int sq = 1; sq <= 64; sq++) board[sq] = 0;
  for (int file = 1; file <= 8; file++) {
    board[SquareOf(file, 1)] = BackRank[file - 1];
    board[SquareOf(file, 2)] = WPawn;
    board[SquareOf(file, 7)] = BPawn;
    board[SquareOf(file, 8)] = int8_t(BackRank[file - 1] + BlackBit);
  }
  state->side = White;
  state->flags = AllCastling;
  state->castleRook[White][0] = 8;
  state->castleRook[White][1] = 1;
  state->castleRook[Black][0] = 64;
  state->castleRook[Black][1] = 57;
}

const char SquareName[65][3] = {"00", "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "b2", "c2", "d2",
                                "e2", "f2", "g2", "h2", "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3", "a4",
                                "b4", "c4", "d4", "e4", "f4", "g4", "h4", "a5", "b5", "c5", "d5", "e5", "f5",
                                "g5", "h5", "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6", "a7", "b7", "c7",
                                "d7", "e7", "f7", "g7", "h7", "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8"};

const char UpperPieceLetter[17] = "0K NXBRQXK NXBRQ";
const char LowerPieceLetter[17] = "0k nXbrqXk nXbrq";

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The first square from 1 on whose rank matches, then onwards the first whose file matches.
int SquareFromText(char fileChar, char rankChar) {
  int sq = 1;
  while (sq <= 64 && SquareName[sq][1] != rankChar) sq++;
  char file = Lower(fileChar);
  while (sq <= 64 && SquareName[sq][0] != file) sq++;
  return sq <= 64 ? sq : 0;
}

bool ValidSquare(int sq) { return sq >= 1 && sq <= 64; }

// The square a castling text names as the destination: the rook's in Chess960 notation and
// for any castling of the game other than the standard one, else the king's.
int CastlingTextSquare(Move move) {
  const int side = PieceSide(MovePiece(move)), wingIndex = CastlingWingOf(move);
  const CastlingWing& wing = GameCastling.wing[side][wingIndex];
  if (wing.move != move) return MoveTo(move);
  return Chess960Notation || !IsStandardCastling(wing, wingIndex) ? wing.rookFrom : MoveTo(move);
}

}  // namespace

Move ParseMoveText(const int8_t board[65], const char* text, int side) {
  if (text == nullptr) return 0;
  size_t length = strnlen(text, 6);
  int promotion = 0;
  if (length == 5) {
    static const int PromotionCodes[4] = {WKnight, WBishop, WRook, WQueen};
    char letter = Lower(text[4]);
    for (int code : PromotionCodes)
      if (LowerPieceLetter[code] == letter) promotion = code + (side == Black ? BlackBit : 0);
    if (promotion == 0) return 0;
    length = 4;
  }
  if (length != 4) return 0;
  int from = SquareFromText(text[0], text[1]);
  int to = SquareFromText(text[2], text[3]);
  if (from == 0 || to == 0) return 0;
  int piece = board[from];
  if (piece <= 0) return 0;
  Move move = MakeMoveWord(from, to, piece, 0, promotion);
  int distance = from > to ? from - to : to - from;
  if (PieceKind(piece) == WKing && distance == 2) move |= MoveCastle;
  bool enPassant = false;
  if (PieceKind(piece) == WPawn) {
    if (FileOf(from) != FileOf(to) && board[to] == 0) {
      move |= MoveEnPassant;
      enPassant = true;
    }
    if (distance == 16) move |= MoveDoubleStep;
  }
  if (enPassant) move |= Move(PieceSide(piece) == White ? BPawn : WPawn) << 18;
  else if (board[to] > 0) move |= Move(board[to]) << 18;
  return move;
}

int MoveToText(char* buffer, Move move) {
  int from = MoveFrom(move), to = (move & MoveCastle) ? CastlingTextSquare(move) : MoveTo(move);
  if (!ValidSquare(from) || !ValidSquare(to)) from = to = 0;  // prints "0000" rather than reading past the table
  int n = 0;
  buffer[n++] = ' ';
  buffer[n++] = SquareName[from][0];
  buffer[n++] = SquareName[from][1];
  buffer[n++] = SquareName[to][0];
  buffer[n++] = SquareName[to][1];
  if (MovePromotion(move)) buffer[n++] = LowerPieceLetter[MovePromotion(move)];
  buffer[n] = 0;
  return n;
}

int MoveToLongText(char* buffer, Move move, int leadingBlank) {
  int n = 0;
  if (leadingBlank) buffer[n++] = ' ';
  if (move & MoveCastle) {
    const char* text = CastlingWingOf(move) == QueenSideWing ? "O-O-O" : "O-O";
    std::memcpy(buffer + n, text, std::strlen(text) + 1);
    return n + int(std::strlen(text));
  }
  int from = MoveFrom(move), to = MoveTo(move);
  if (!ValidSquare(from) || !ValidSquare(to)) from = to = 0;
  int piece = MovePiece(move);
  if (!IsPawnCode(piece)) buffer[n++] = UpperPieceLetter[piece];
  buffer[n++] = SquareName[from][0];
  buffer[n++] = SquareName[from][1];
  buffer[n++] = MoveCaptured(move) ? 'x' : '-';
  buffer[n++] = SquareName[to][0];
  buffer[n++] = SquareName[to][1];
  if (MovePromotion(move)) buffer[n++] = UpperPieceLetter[MovePromotion(move)];
  buffer[n] = 0;
  return n;
}
