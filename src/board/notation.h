// Text forms of positions and moves: FEN in and out, and moves in coordinate notation.
#pragma once
#include <cstdint>
#include "base/types.h"

// FEN parsing and the start position onto a 65-byte board and a root state (base/types.h).

// 1 when the placement and side letter parse and the castling field fits the board; later
// fields stop the parse quietly. The castling field takes KQkq (the outermost rook on that
// side of the king), file letters (HAha: the rook on that file) and mixes of both, for any
// placement of king and rooks on the back rank. On 0, *problem (when given) says what was
// wrong and board and state are untouched.
int ParseFen(const char* text, int8_t board[65], RootState* state, const char** problem = nullptr);
void SetStartPosition(int8_t board[65], RootState* state);

// Coordinate and long-algebraic move texts.
// The move a coordinate text (e2e4, e7e8q) describes on the board, without a legality test;
// 0 when the text cannot be read. Texts of any length are safe.
Move ParseMoveText(const int8_t board[65], const char* text, int side);
// " e2e4"; returns the length. Castling of the game position is written as the king taking
// its rook (" e1h1") with Chess960 notation on or when it is not the standard castling.
int MoveToText(char* buffer, Move move);
int MoveToLongText(char* buffer, Move move, int leadingBlank);  // "Ng1-f3", "O-O-O"
extern const char SquareName[65][3];
extern const char UpperPieceLetter[17];  // by piece code: "0K NXBRQXK NXBRQ"
extern const char LowerPieceLetter[17];  // by piece code: "0k nXbrqXk nXbrq"
