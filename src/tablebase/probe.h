// Tablebase probes: a position given as piece counts and square lists, answered with its
// exact result; the same for a search position, whose lists are made here; and the raw
// value of one table entry, read through the block cache.
#pragma once
#include <cstdint>

struct Position;
struct PlyState;

// Counts (White pawns, knights, bishops, rooks, queens, then Black's), square lists of 24
// entries (king at 0, pieces of kind t at 4t..4t+3, squares 0..63), side to move (0 White,
// 1 Black), en-passant square (0..63, 0 none). On success stores the result: +n the side to
// move mates in n moves, -n it is mated in n, -32767 it is checkmated, 0 a draw (or no value)
// and returns 1; returns 0 when the endgame or side is not available or the position given
// is impossible (squares off the board or shared, a king missing, a pawn on a back rank).
int ProbeTablebaseList(const int32_t* counts, const int32_t* white, const int32_t* black, int32_t side,
                       int32_t epSquare, int32_t* result);

// The result ProbeTablebaseList gives for a side to move that is checkmated.
constexpr int32_t CheckmatedResult = -32767;
// The exact result of the position at `ps` in *result, as ProbeTablebaseList gives it, except
// that a side to move in check without a legal move is CheckmatedResult whatever the table
// holds (a one-byte table reads its checkmates as mated in 127). 0 when it cannot be answered.
// The move lists above ps's cursors serve as scratch; the position is left as it was.
int ProbeTablebaseResult(Position* pos, PlyState* ps, int32_t* result);

// Raw values: two-byte tables give their signed 16-bit entry; one-byte entries b are
// widened so that both kinds decode alike (b of 1..126 -> b + 32640, -126..-1 -> b - 32640,
// 127 -> 32767, -127 -> -32640, -128 -> 32640). 32767 stands for "no value".
constexpr int32_t NoTableValue = 32767;

// Reads the raw value of an index of a record's file side into *raw; 1 on success, 0 when
// the side is not registered, the index is out of range or the file cannot be read.
int ReadTableValue(int record, int tableSide, uint64_t index, int32_t* raw);
