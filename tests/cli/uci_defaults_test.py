#!/usr/bin/env python3
"""What a GUI or tournament manager meets when it starts the kestrane program.

  tests/cli/uci_defaults_test.py [build/kestrane]

Runs a copy of the program from a directory of its own, with the working directory elsewhere
(as a GUI does), and checks: the same commands in two fresh processes give the same bestmove
and node counts; the program neither learns nor writes a file in the working directory until
asked; with learning on, the file lies beside the program or where "Learning File" points;
two programs appending to one learning file lose and garble no record; a refused position
gives "bestmove 0000" until a position is accepted; the usage text. Exit status 1 on failure.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from uci_session import FAILURES, check, run_uci  # noqa: E402

RECORD_SIZE = 96


def run(program, commands, cwd):
    """The output lines of a UCI session in the working directory cwd."""
    return run_uci(program, commands, cwd=cwd)[0]


def search_summary(lines):
    """Each search's bestmove and its final node count."""
    summary, nodes = [], None
    for line in lines:
        words = line.split()
        if line.startswith("info") and "nodes" in words:
            nodes = words[words.index("nodes") + 1]
        if line.startswith("bestmove"):
            summary.append((line, nodes))
            nodes = None
    return summary


def main():
    source = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/kestrane")
    with tempfile.TemporaryDirectory(prefix="kestrane-defaults-") as top:
        home = os.path.join(top, "engine")
        gui = os.path.join(top, "gui")
        os.makedirs(home)
        os.makedirs(gui)
        program = os.path.join(home, os.path.basename(source))
        shutil.copy2(source, program)

        games = ["position startpos", "go depth 7",
                 "position startpos moves e2e4 c7c5 g1f3", "go nodes 20000",
                 "position fen r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", "go mate 3",
                 "position startpos moves d2d4", "go depth 6 movetime 60000"]
        first = search_summary(run(program, ["uci", "isready"] + games, gui))
        second = search_summary(run(program, ["uci", "isready"] + games, gui))
        check("four searches answered", len(first) == 4, str(first))
        check("two fresh processes give the same bestmoves and node counts", first == second,
              f"{first} vs {second}")
        check("no learning file in the working directory or beside the program by default",
              not os.path.exists(os.path.join(gui, "kestrane.pl2"))
              and not os.path.exists(os.path.join(home, "kestrane.pl2")))

        lines = run(program, ["uci"], gui)
        for option in ("option name Ponder type check default false",
                       "option name Position Learning type check default false",
                       "option name Move Overhead type spin min 0 max 5000 default 30",
                       "option name Learning File type string default <empty>"):
            check(f"uci lists '{option}'", option in lines)

        # With learning on, the file is beside the program (a long search is learning-relevant).
        learn = ["setoption name Position Learning value true", "position startpos", "go movetime 3500",
                 "isready"]
        run(program, learn, gui)
        beside = os.path.join(home, "kestrane.pl2")
        check("learning on writes beside the program, not in the working directory",
              os.path.exists(beside) and not os.path.exists(os.path.join(gui, "kestrane.pl2")))

        # "Learning File" points elsewhere; bad values are named and change nothing.
        shared = os.path.join(top, "shared.pl2")
        lines = run(program, ["setoption name Position Learning value true",
                              f"setoption name Learning File value {top}",
                              f"setoption name Learning File value {top}/missing/x.pl2",
                              "setoption name Move Overhead value 5001",
                              "setoption name Move Overhead value -1",
                              f"setoption name Learning File value {shared}",
                              "isready"], gui)
        strings = [l for l in lines if l.startswith("info string")]
        check("a directory, a missing directory and Move Overhead out of range are each named",
              any("Is a directory" in l or "cannot be written" in l for l in strings)
              and any("missing" in l for l in strings)
              and sum("Move Overhead" in l for l in strings) == 2, " | ".join(strings))
        check("Learning File takes a writable path", any(f"Learning File: {shared}" in l for l in strings))

        # Two programs appending to one file at once: every record whole. The position's winning
        # move is found only from depth 3 on, so each search of it is worth a record.
        surprise = "1r6/4b2k/1q1pNrpp/p2Pp3/4P3/1P1R3Q/5PPP/5RK1 w - - 0 1"
        def learner(offset):
            # Each weight is another setting, so each search is new to the file.
            commands = ["setoption name Position Learning value true", f"setoption name Learning File value {shared}"]
            for i in range(6):
                commands += [f"setoption name King Safety value {100 + 2 * i + offset}", f"position fen {surprise}",
                             "go depth 9"]
            run(program, commands, gui)

        runs = [threading.Thread(target=learner, args=(offset,)) for offset in (0, 1)]
        for t in runs:
            t.start()
        for t in runs:
            t.join()
        data = open(shared, "rb").read() if os.path.exists(shared) else b""
        records = [data[i:i + RECORD_SIZE] for i in range(0, len(data), RECORD_SIZE)]
        pieces = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15}
        sound = len(data) % RECORD_SIZE == 0 and all(
            set(r[32:]) <= pieces and r[24] in (0, 1) and r[25] == sum(1 for b in r[32:] if b) for r in records)
        check("two programs sharing a learning file: every record of both, whole", sound and len(records) == 12,
              f"{len(data)} bytes, {len(records)} records")

        # A full file system: the record that cannot be written is named, the move still comes.
        if os.path.exists("/dev/full"):
            lines = run(program, ["setoption name Position Learning value true",
                                  "setoption name Learning File value /dev/full", f"position fen {surprise}",
                                  "go depth 9"], gui)
            check("a learning file on a full file system is named and the move still comes",
                  any("could not be written" in l for l in lines) and any(l.startswith("bestmove h3h6") for l in lines),
                  " | ".join(l for l in lines if "string" in l or "bestmove" in l))

        # A refused position leaves no position: bestmove 0000 until one is accepted.
        lines = run(program, ["position startpos moves e2e4", "position fen not/a/fen w - - 0 1", "go depth 3",
                              "go wtime 1000 btime 1000", "position startpos", "go depth 2"], gui)
        best = [l for l in lines if l.startswith("bestmove")]
        check("a refused position answers bestmove 0000 to every go until the next position",
              len(best) == 3 and best[0] == "bestmove 0000" and best[1] == "bestmove 0000"
              and best[2] != "bestmove 0000", str(best))
        check("the refusal is named", any("not a playable FEN" in l for l in lines))

        for flag in ("--help", "-h", "help"):
            result = subprocess.run([program, flag], capture_output=True, text=True, timeout=30)
            check(f"kestrane {flag} prints the usage", result.returncode == 0 and "bench" in result.stdout
                  and "UCI" in result.stdout, result.stdout[:200])
        result = subprocess.run([program, "frobnicate"], capture_output=True, text=True, timeout=30)
        check("an unknown command exits with 2", result.returncode == 2 and "usage" in result.stderr)

    print("all checks passed" if not FAILURES else f"{len(FAILURES)} failed")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
