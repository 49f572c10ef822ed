// The game position kept between commands: root board, game history and key history.
#pragma once
#include <cstdint>
#include "board/castling.h"
#include "board/notation.h"
#include "base/types.h"
#include "board/position.h"

struct Position;

struct GameEntry {
  uint8_t side;
  uint16_t flags;  // StateFlags
  Move move;       // the move that led here; 0 in entry 0
};

extern int8_t RootBoard[65];
extern RootState RootStateNow;   // side and flags of RootBoard; ApplyGameMove keeps it current
extern GameEntry* GameHistory;   // entries 0..GameLength
extern int GameLength;           // index of the current entry
extern uint32_t* KeyHistory;     // three zero words, the set-up key, then one key per move
extern uint32_t* KeyHistoryTop;  // the last key stored

int AllocateGameHistory();  // room for 200 moves; 0 when memory is short
void FreeGameHistory();
// A new game from this position (squares 1..64 and its side and flags): the root board and
// empty game and key histories. The one way the game root is set up.
void SetGameRoot(const int8_t board[65], const RootState& state);
// Plays a move on the game, growing the histories by 200 entries when needed; 0 (nothing
// changed) when they cannot grow or the move has no valid squares. Give it moves from
// ParseLegalGameMove.
int ApplyGameMove(Move move);
// The generator's exact move word for a coordinate text (e2e4, e7e8q) when it is a legal
// move of the game position, else 0 (also for a position that is not playable). Castling is
// the king onto its own rook (e1h1) with Chess960 notation on and for every castling other
// than the standard one, else the king's two-square step (e1g1); the other form is refused.
// Texts of any length are safe.
Move ParseLegalGameMove(const char* text);
// Writes the legal moves of the game position (every promotion piece), at most capacity of
// them; returns the count, 0 also for a position that is not playable.
int ListLegalGameMoves(Move* moves, int capacity);
// Copies the root board into the position, rebuilds lists, slots, counts and attack tables,
// clears keyPtr and sets up the root ply state from the current game entry (SetupRootPly).
void LoadRootIntoPosition(Position* pos);

// The root ply state of a search or a perft walk over the position as it stands.
// Fills side and ply of every stack entry and the root entry from the board: flags (the
// en-passant square and castling rights of `flags`, the in-check bit computed), keys, pawn
// keys, material, signatures, phase counts, men count, check counters, list windows at the
// start of the two move stacks, move fields cleared, the plain piece-square sum from the side
// to move's view. When pos->keyPtr is null (LoadRootIntoPosition clears it; a caller may too)
// the key history restarts at keyBuffer[0] with the root key 2. irreversible = keyPtr.
// The lists, slots and attack tables must already be built. Castling rights are taken by the
// position's castling layout; when it does not back them (a position set up without one),
// the layout with the rooks in the corners is built, and rights without a rook are dropped.
PlyState* SetupRootPly(Position* pos, int side, uint32_t flags);
