#!/usr/bin/env python3
"""The Syzygy options as a GUI sends them to the kestrane program.

  tests/cli/syzygy_uci_test.py [build/kestrane] [TABLE_DIR]

Checks the option lines of "uci", the answers to good and bad SyzygyPath values (missing
directories, empty entries, thousands of characters, a value too long to take, damaged
copies of tables), that a won KRvK root is played with a winning move and a KBvKR root a
piece down with its one drawing move, that the program ends cleanly and leaves no link
directory behind, and what `kestrane tb probe --syzygy` prints. Skipped (exit 0) without Syzygy support or tables. Exit status 1 on failure.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from uci_session import FAILURES, check, run_uci  # noqa: E402


def notes(lines):
    return [line[len("info string "):] for line in lines if line.startswith("info string ")]


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/kestrane")
    tables = sys.argv[2] if len(sys.argv) > 2 else os.environ.get("KESTRANE_SYZYGY_DIR", "/work/shared/syzygy")
    if not os.path.exists(os.path.join(tables, "KRvK.rtbw")):
        print(f"skipped: no Syzygy tables in {tables}")
        return 0
    work = tempfile.mkdtemp(prefix="kestrane-syzygy-uci-")
    env = dict(os.environ, TMPDIR=work)
    try:
        lines, _ = run_uci(program, ["uci", "setoption name SyzygyPath value " + tables], env=env)
        if "Syzygy: tables" not in " ".join(notes(lines)) and "no Syzygy support" in " ".join(notes(lines)):
            print("skipped: built without Syzygy support")
            return 0
        for option in ["option name SyzygyPath type string default <empty>",
                       "option name SyzygyProbeDepth type spin min 1 max 100 default 1",
                       "option name Syzygy50MoveRule type check default true",
                       "option name SyzygyProbeLimit type spin min 0 max 7 default 7"]:
            check(f"uci lists '{option}'", option in lines)
        check("SyzygyPath answers with the largest tables", "Syzygy: tables of up to 4 pieces found" in notes(lines),
              str(notes(lines)))

        damaged = os.path.join(work, "damaged")
        os.mkdir(damaged)
        for name in ["KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz"]:
            shutil.copy(os.path.join(tables, name), damaged)
            os.chmod(os.path.join(damaged, name), 0o644)
        with open(os.path.join(damaged, "KQvK.rtbw"), "r+b") as table:
            table.truncate(os.path.getsize(os.path.join(tables, "KQvK.rtbw")) // 2)
        shutil.copy(os.path.join(tables, "KBvK.rtbw"), os.path.join(damaged, "KNvK.rtbw"))
        cases = [
            ("/nonexistent/tables", "Syzygy: no tables found"),
            (":::" + tables + "::", "Syzygy: tables of up to 4 pieces found"),
            ("/" + "x" * 5000 + ":" + tables, "Syzygy: tables of up to 4 pieces found"),
            ("/" + "x" * 9000, "is longer than"),
            (damaged, "Syzygy: tables of up to 3 pieces found"),
            ("<empty>", "Syzygy: no tables found"),
        ]
        for value, expected in cases:
            lines, status = run_uci(program, ["setoption name SyzygyPath value " + value], env=env)
            said = notes(lines)
            check(f"SyzygyPath {value[:40]!r}: '{expected}'", any(expected in note for note in said) and status == 0,
                  f"{said} status {status}")
        lines, _ = run_uci(program, ["setoption name SyzygyPath value " + damaged], env=env)
        check("the damaged files are named", any("left out" in note and ("KQvK.rtbw" in note or "KNvK.rtbw" in note)
                                                 for note in notes(lines)), str(notes(lines)))

        winning = {"d1d8", "d1d6", "d1d7", "d1f1", "d1g1", "d1h1", "d1d4", "d1d5", "d1b1", "d1e1"}
        lines, status = run_uci(program, ["setoption name SyzygyPath value " + tables,
                                          "position fen 8/8/8/8/8/8/2k5/K2R4 w - - 0 1", "go movetime 500",
                                          "position fen 8/8/8/3r4/8/3k4/8/2BK4 w - - 0 1", "go movetime 500"],
                                env=env)
        best = [line.split()[1] for line in lines if line.startswith("bestmove")]
        check("KRvK: a winning move", len(best) == 2 and best[0] in winning, str(best))
        check("KBvKR a piece down: the drawing move", len(best) == 2 and best[1] == "d1e1", str(best))
        check("tbhits are reported", any(" tbhits " in line for line in lines))
        check("the program ends cleanly", status == 0, str(status))
        check("no link directory is left behind", not glob.glob(os.path.join(work, "kestrane-syzygy-*")),
              str(glob.glob(os.path.join(work, "*"))))

        probe = subprocess.run([program, "tb", "probe", "--syzygy", tables, "8/8/8/8/3pP3/8/8/K1k5 b - e3 0 1"],
                               capture_output=True, text=True, env=env, timeout=60)
        out = probe.stdout.splitlines()
        check("tb probe --syzygy: the position", out[:1] == ["Black to move: win, distance to zero 1 plies"], str(out[:1]))
        check("tb probe --syzygy: the en-passant capture first",
              len(out) > 3 and out[3].split()[:4] == ["d4e3", "d4xe3", "win", "1"], str(out[3:4]))
        lines = subprocess.run([program, "tb", "probe", "--syzygy", tables], capture_output=True, text=True, env=env,
                               input="8/8/8/3k4/8/8/8/K6R w - - 0 1\nnot a fen\n8/8/8/3k4/8/8/8/K6R w - - 90 1\n",
                               timeout=60).stdout.splitlines()
        check("tb probe --syzygy, FENs from standard input",
              lines == ["win dtz 29 best a1a2 moves 16/0/0", "error: not a legal position",
                        "cursed win dtz 29 best a1a2 moves 16/0/0"], str(lines))
        missing = subprocess.run([program, "tb", "probe", "--syzygy", "/nonexistent", "8/8/8/3k4/8/8/8/K6R w - - 0 1"],
                                 capture_output=True, text=True, env=env, timeout=60)
        check("tb probe --syzygy without tables: status 1", missing.returncode == 1, str(missing.returncode))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("syzygy uci: " + ("all passed" if not FAILURES else f"{len(FAILURES)} failed"))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
