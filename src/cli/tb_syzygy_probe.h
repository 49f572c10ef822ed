// `kestrane tb probe --syzygy DIRS [FEN]`: win/draw/loss and distance to zero of a position
// and of every legal move, from the Syzygy tables.
#pragma once

// dirs: directories separated as SyzygyPath takes them. Without a FEN, one answer line per
// FEN line of standard input. Exit status 0, 1 when the tables do not hold the position (or
// none were found), 2 for a FEN that is not a legal position.
int TbSyzygyProbe(const char* dirs, const char* fen);
