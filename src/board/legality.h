// Legality without making moves: whether a stored move fits a board, single-piece attack
// tests, and whether a set-up position is playable.
#pragma once
#include <cstdint>
#include "board/castling.h"
#include "base/types.h"
#include "board/notation.h"
#include "board/position.h"

// Whether a stored move still fits a board, and single-piece attack tests.
// 1 when the move is a pseudo-legal move of the board: its piece on from, the captured piece
// on to (en passant: the flags' square and the pawn beside it), a reachable to-square on an
// open path, promotion exactly on the last rank, castling with right, rook and empty squares.
// The mover's side is not checked against the side to move. Castling moves are judged by the
// given layout (the position's).
int IsMovePlausible(Move move, const int8_t board[65], uint32_t flags,
                    const CastlingLayout* castling = &StandardCastling);
// 0 when a piece of that code on from attacks to on this board, else 1.
int PieceMissesSquare(const int8_t board[65], int code, int from, int to);

// Whether a set-up position is one the engine can search without breaking its records.
// 1 when the board is a position the engine can play: one king each, no pawn on the
// first or last rank, the side not to move not in check, piece counts that fit the lists.
int IsPlayablePosition(const int8_t board[65], const RootState* state);
