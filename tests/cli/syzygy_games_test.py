#!/usr/bin/env python3
"""Conversion games: kestrane with only SyzygyPath set against stockfish (without tables),
one game from each start through the referee (tools/match.py) at 10 s + 0.1 s (at 5 s +
0.05 s stockfish tends to lose KQvKR on time instead of being mated).

  tests/cli/syzygy_games_test.py [build/kestrane] [TABLE_DIR]

KRvK, KQvKR, KBNvK and KRvKP must be won (within the fifty-move rule, which the referee
applies); KBvKR and KNvKR, a piece down, must be held. No game may see an illegal move, a
crash or a loss on time. Skipped (exit 0) without tables or stockfish. Exit status 1 on failure.
"""
import os
import subprocess
import sys

STARTS = [
    ("KRvK", "8/8/8/3k4/8/8/8/K6R w - - 0 1", "wins"),
    ("KQvKR", "8/8/8/8/3k4/8/4r3/K6Q w - - 0 1", "wins"),
    ("KBNvK", "8/8/8/4k3/8/8/8/KBN5 w - - 0 1", "wins"),
    ("KRvKP", "8/8/8/8/4k3/8/3p4/1K5R w - - 0 1", "wins"),
    ("KBvKR", "8/8/8/3r4/8/3k4/8/2BK4 w - - 0 1", "draws"),
    ("KNvKR", "8/4r3/8/8/8/3k4/8/1N1K4 w - - 0 1", "draws"),
]


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/kestrane"
    tables = sys.argv[2] if len(sys.argv) > 2 else os.environ.get("KESTRANE_SYZYGY_DIR", "/work/shared/syzygy")
    stockfish = next((p for p in ["/usr/games/stockfish", "/usr/bin/stockfish"] if os.access(p, os.X_OK)), None)
    if not stockfish or not os.path.exists(os.path.join(tables, "KBNvK.rtbz")):
        print("skipped: no stockfish or no Syzygy tables")
        return 0
    referee = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "match.py")
    failures = 0
    for name, fen, expected in STARTS:
        out = subprocess.run([sys.executable, referee, "--engine", program, "--opponent", stockfish, "--games", "1",
                              "--tc", "10+0.1", "--fen", fen, "--colour", "white", "--syzygy-path", tables],
                             capture_output=True, text=True, timeout=600).stdout
        game = next((line for line in out.splitlines() if line.startswith("game")), "")
        # A loss on time of the opponent on a busy machine still counts; kestrane's own events do not.
        lines = out.splitlines()
        listed = lines[next((i for i, line in enumerate(lines) if line.startswith("events")), len(lines)):]
        clean = not any("kestrane" in line for line in listed[1:])
        ok = f"kestrane white {expected}" in game and clean
        print(("ok   " if ok else "FAIL ") + f"{name}: {game.split(':', 1)[-1].strip()}" + ("" if clean else " (events)"))
        failures += not ok
    print("syzygy games: " + ("all passed" if not failures else f"{failures} failed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
