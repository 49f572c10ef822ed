// Castling for any back-rank placement of king and rooks, standard chess and Chess960 alike:
// the king ends on the g- or c-file and the rook beside it on the f- or d-file. A game's
// layout is fixed when the game is set up; a right lasts while its king and rook stay home.
#pragma once
#include <cstdint>
#include "base/types.h"

enum CastlingWingIndex : int { KingSideWing = 0, QueenSideWing = 1 };

constexpr uint32_t CastleRight[2][2] = {{WhiteKingSide, WhiteQueenSide}, {BlackKingSide, BlackQueenSide}};

struct CastlingWing {
  Move move;  // the king's move word (to the g- or c-file), 0 when the wing has no castling
  uint8_t rookFrom, rookTo;
  uint8_t shield;    // a1 (a8) when a b-file rook hides the king's target from that corner, else 0
  uint8_t empty[8];  // zero-terminated: the squares both pieces cross or reach, king and rook aside
  uint8_t safe[8];   // zero-terminated: the king's start, path and target
};

struct CastlingLayout {
  CastlingWing wing[2][2];  // [side][wing]
  uint32_t kept[65];        // the castling rights that survive a move from or to each square
};

// King on the e-file, rooks in the corners.
extern const CastlingLayout StandardCastling;
// The castling squares of the game: SetGameRoot (board/game) sets them with each game.
extern CastlingLayout GameCastling;

// The wing of a castling king move: queen side when the king goes to the c-file.
inline int CastlingWingOf(Move move) { return (MoveTo(move) & 7) == 3 ? QueenSideWing : KingSideWing; }

// The standard castling (king from the e-file, rook from the corner), whose move text is the
// king's two-square step in standard notation.
inline bool IsStandardCastling(const CastlingWing& wing, int wingIndex) {
  return (MoveFrom(wing.move) & 7) == 5 && (wing.rookFrom & 7) == (wingIndex == KingSideWing ? 0 : 1);
}

// The rook square of a right: the one the FEN named, the corner when it named none.
int CastlingRookSquare(const RootState& state, int side, int wing);

// The layout of the rights in state.flags on this board: king squares from the board, rook
// squares from the state. Wings whose king or rook is missing stay empty (IsPlayablePosition
// refuses such states).
void BuildCastlingLayout(CastlingLayout* layout, const int8_t board[65], const RootState& state);
