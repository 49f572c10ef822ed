"""What the Python tests of the kestrane program share: a UCI session run as a GUI runs it, and
the check lines they print."""
import subprocess

FAILURES = []


def check(name, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + name + (f" ({detail})" if detail and not ok else ""))
    if not ok:
        FAILURES.append(name)


def run_uci(program, commands, cwd=None, env=None, timeout=120):
    """Runs the program on the commands as a GUI does: after "uci" it waits for uciok, after each
    "go" for the bestmove, and after the last command for the answer to an "isready"; then
    quits. Returns the output lines and the exit status."""
    proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True, bufsize=1, cwd=cwd, env=env)
    lines = []

    def until(prefix):
        while True:
            line = proc.stdout.readline()
            if not line:
                return
            lines.append(line.rstrip("\r\n"))
            if line.startswith(prefix):
                return

    for command in commands + ["isready"]:
        proc.stdin.write(command + "\n")
        proc.stdin.flush()
        if command.startswith("go"):
            until("bestmove")
        elif command == "uci":
            until("uciok")
    until("readyok")
    proc.stdin.write("quit\n")
    proc.stdin.flush()
    return lines, proc.wait(timeout=timeout)
