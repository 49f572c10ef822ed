#!/usr/bin/env python3
"""Writes the Chess960 perft reference counts of the unit tests, taken from stockfish with
UCI_Chess960 true (`go perft N`):

  tools/chess960_perft_refs.py [--stockfish /usr/games/stockfish]
                               [--out tests/board/chess960_perft_counts.h]

The positions: the first fifty start positions of the standard 960 numbering, and positions
from play with castling rights left, one for every placement of king and rooks on the back
rank (56), with a random subset of the rights kept and the castling field written with file
letters (HAha) or, for every second position, as X-FEN (KQkq for the outermost rook).
Depths 1 to 6 on every position: positions from play are kept only while their depth-5
count stays small enough for depth 6 in the slow tier (a short line of development moves,
drawn again otherwise). The positions are drawn from a fixed seed, so a new run writes the
same file.
"""
import argparse
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chess_rules  # noqa: E402

PLAYED_DEPTH5_LIMIT = 8_000_000  # a position from play with more at depth 5 is drawn again


def start_rank(number):
    return chess_rules.chess960_start_fen(number).split()[0].split("/")[-1]


def start_fen(number):
    return chess_rules.chess960_start_fen(number)


class Stockfish:
    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.until("uciok")
        self.send("setoption name UCI_Chess960 value true")
        self.send("isready")
        self.until("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")

    def until(self, prefix):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended")
            line = line.strip()
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def perft(self, position, depth):
        """Total count and the divided moves of `go perft depth`."""
        self.send(position)
        self.send(f"go perft {depth}")
        lines = self.until("Nodes searched")
        moves = [l.split(":")[0] for l in lines if ":" in l and not l.startswith("Nodes")]
        return int(lines[-1].split(":")[1]), moves

    def fen(self, position):
        self.send(position)
        self.send("d")
        return [l for l in self.until("Checkers") if l.startswith("Fen:")][0][5:]

    def quit(self):
        self.send("quit")
        self.p.wait()


def squares(fen):
    """Square name -> piece letter of a FEN's placement."""
    board = {}
    for r, row in enumerate(fen.split()[0].split("/")):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                board["abcdefgh"[f] + str(8 - r)] = c
                f += 1
    return board


def rewrite_castling(fen, rng, xfen):
    """A random non-empty subset of the FEN's rights, as file letters or as X-FEN."""
    fields = fen.split()
    rights = [c for c in fields[2] if c != "-"]
    kept = [c for c in rights if rng.random() < 0.7] or [rng.choice(rights)]
    board = squares(fen)
    out = []
    for c in kept:
        white = c.isupper()
        rank = "1" if white else "8"
        king = next(f for f in "abcdefgh" if board.get(f + rank) == ("K" if white else "k"))
        file = c.lower()
        rook = "R" if white else "r"
        side = [f for f in "abcdefgh" if board.get(f + rank) == rook and (f > king) == (file > king)]
        outermost = max(side) if file > king else min(side)
        if xfen and file == outermost:
            letter = "k" if file > king else "q"
            out.append(letter.upper() if white else letter)
        else:
            out.append(c)
    order = "KQABCDEFGHkqabcdefgh"
    fields[2] = "".join(sorted(out, key=lambda c: (c.islower(), order.index(c) if c in "KQkq" else 2 + "abcdefgh".index(c.lower()))))
    return " ".join(fields)


def played_position(sf, number, rng):
    """A position some plies into start position `number` with castling rights of both sides
    and at most PLAYED_DEPTH5_LIMIT positions at depth 5."""
    start = start_fen(number)
    while True:
        moves = []
        plies = rng.randint(4, 10)
        for _ in range(plies):
            position = f"position fen {start} moves {' '.join(moves)}".rstrip()
            fen = sf.fen(position)
            board = squares(fen)
            side = fen.split()[1]
            _, legal = sf.perft(position, 1)
            quiet = [m for m in legal if board.get(m[:2], "").upper() not in "KR"]
            if not quiet:
                break
            home = "1" if side == "w" else "8"
            developing = [m for m in quiet if m[1] == home]
            pool = developing if developing and rng.random() < 0.6 else quiet
            moves.append(rng.choice(pool))
        fen = sf.fen(f"position fen {start} moves {' '.join(moves)}")
        rights = fen.split()[2]
        if (any(c.isupper() for c in rights) and any(c.islower() for c in rights)
                and sf.perft(f"position fen {fen}", 5)[0] <= PLAYED_DEPTH5_LIMIT):
            return fen


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    parser.add_argument("--out", default="tests/board/chess960_perft_counts.h")
    args = parser.parse_args()
    rng = random.Random(960)
    sf = Stockfish(args.stockfish)

    fens = [start_fen(n) for n in range(50)]
    # One start position for every placement of king and rooks, played into.
    placements = {}
    for n in range(960):
        rank = start_rank(n)
        placements.setdefault((rank.index("R"), rank.index("K"), rank.rindex("R")), n)
    for i, key in enumerate(sorted(placements)):
        fen = played_position(sf, placements[key], rng)
        fens.append(rewrite_castling(fen, rng, xfen=i % 2 == 1))

    rows = []
    for fen in fens:
        counts = [0]
        for depth in range(1, 7):
            counts.append(sf.perft(f"position fen {fen}", depth)[0])
        rows.append((fen, counts))
        print(fen, counts[1:], flush=True)
    sf.quit()

    with open(args.out, "w") as out:
        out.write("// Perft counts of Chess960 positions from stockfish with UCI_Chess960 true, written by\n")
        out.write("// tools/chess960_perft_refs.py: the first fifty start positions, then positions from play\n")
        out.write("// with castling rights left. nodes[d] is the count to depth d.\n")
        out.write("#pragma once\n#include <cstdint>\n\n")
        out.write("struct Chess960PerftCase {\n  const char* fen;\n  uint64_t nodes[7];\n};\n\n")
        out.write("constexpr int Chess960StartCount = 50;  // the first entries are start positions\n\n")
        out.write("constexpr Chess960PerftCase Chess960PerftCases[] = {\n")
        for fen, counts in rows:
            out.write(f'    {{"{fen}", {{{", ".join(str(c) for c in counts)}}}}},\n')
        out.write("};\n")


if __name__ == "__main__":
    main()
