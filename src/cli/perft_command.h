// `kestrane perft DEPTH [FEN] [--chess960]`: per-move leaf counts and their total; with
// --chess960 castling is written as the king taking its rook.
#pragma once

// argv[0] is "perft". Returns 0, or 2 after a one-line error on stderr.
int PerftCommand(int argc, char** argv);
