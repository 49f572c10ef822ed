// FEN parsing and the start position onto a 65-byte board and a root state.
#pragma once
#include <cstdint>

struct RootState {
  int side;        // 0 White, 1 Black
  uint32_t flags;  // StateFlags: en-passant square and castling rights
  uint8_t castleRook[2][2];  // [side][0 king side, 1 queen side]: the rook square of each
                             // right; 0 stands for the corner
};

// 1 when the placement and side letter parse and the castling field fits the board; later
// fields stop the parse quietly. The castling field takes KQkq (the outermost rook on that
// side of the king), file letters (HAha: the rook on that file) and mixes of both, for any
// placement of king and rooks on the back rank. On 0, *problem (when given) says what was
// wrong and board and state are untouched.
int ParseFen(const char* text, int8_t board[65], RootState* state, const char** problem = nullptr);
void SetStartPosition(int8_t board[65], RootState* state);
