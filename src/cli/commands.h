// The kestrane program's commands, each defined in the cli source named after it. A
// subcommand takes its own arguments with argv[0] its name and returns the process status.
#pragma once
#include <string>

struct PlyState;

// Without arguments: the UCI mode, commands from standard input and answers on standard
// output, until "quit" or the end of input.
int UciMain();

// `kestrane analyse [--fen FEN] [--depth D | --movetime MS | --nodes N] [--multipv K]`:
// one search, printed as UCI info lines and a bestmove line.
int AnalyseCommand(int argc, char** argv);

// `kestrane bench [DEPTH]`: a fixed set of positions searched to a fixed depth with fresh
// tables; the node total is the engine's signature.
int BenchCommand(int argc, char** argv);

// `kestrane eval [FEN]`: the evaluation of a position by term group; the FEN may come as one
// argument or as its fields in several.
int EvalCommand(int argc, char** argv);

// `kestrane learn list|stats [FILE]`: what the engine has learned, read from a learning file.
int LearnCommand(int argc, char** argv);

// `kestrane perft DEPTH [FEN] [--chess960]`: per-move leaf counts and their total; with
// --chess960 castling is written as the king taking its rook. Returns 0, or 2 after a
// one-line error on stderr.
int PerftCommand(int argc, char** argv);

// `kestrane tb gen | probe | compress ...`: the tablebase tools, each a subcommand of its own.
int TbCommand(int argc, char** argv);
int TbGenCommand(int argc, char** argv);
int TbProbeCommand(int argc, char** argv);
int TbCompressCommand(int argc, char** argv);

// `kestrane tb probe --syzygy DIRS [FEN]`: win/draw/loss and distance to zero of a position
// and of every legal move, from the Syzygy tables. dirs: directories separated as SyzygyPath
// takes them. Without a FEN, one answer line per FEN line of standard input. Exit status 0,
// 1 when the tables do not hold the position (or none were found), 2 for a FEN that is not a
// legal position.
int TbSyzygyProbe(const char* dirs, const char* fen);

// The tablebase probes without a FEN (defined in tb_syzygy_probe.cpp): reads FEN lines from
// standard input to their end and answers each with one line, "error: ..." for a line setUp
// refuses, else what answer prints.
using FenSetUp = const char* (*)(const std::string& fen, PlyState** root, bool* castlingDropped);
void AnswerFenLines(FenSetUp setUp, void (*answer)(PlyState* root));
