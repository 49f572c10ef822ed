#!/usr/bin/env bash
# Tablebase generation: wall time and peak memory of `kestrane tb gen` (both cores).
#   bench/tb_generate.sh            all 3- and 4-piece tables together, then KQKR alone
#   bench/tb_generate.sh five       KRPKR and KQRKR (five pieces: minutes, a few GB)
#   bench/tb_generate.sh NAME...    the named endgames
#   bench/tb_generate.sh --work DIR NAME
#                                   every five-piece table NAME needs, then NAME, each in a
#                                   process of its own, with the work directory DIR: each
#                                   line is one table alone (its smaller tables are taken up
#                                   from DIR), and a run cut short goes on where it stopped.
#                                   kppkp needs 75 five-piece tables, hours and about 50 GB
#                                   in DIR.
# Except with --work each run starts in an empty directory, so the tables an endgame needs
# are generated too.
# Goals: all 3+4-piece tables under a minute (about 100 CPU seconds on two busy cores);
# KQKR under five minutes and 2 GB.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target kestrane > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {  # label, then the arguments of `kestrane tb gen`
  local label=$1
  shift
  mkdir -p "$work/$label"
  /usr/bin/time -v build/kestrane tb gen --out "$work/$label" "$@" 2> "$work/log" || { cat "$work/log"; exit 1; }
  local seconds wall memory cpu
  seconds=$(grep "Elapsed (wall clock)" "$work/log" | awk '{print $NF}')
  wall=$(echo "$seconds" | awk -F: '{s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s}')
  memory=$(grep "Maximum resident set size" "$work/log" | awk '{print $NF}')
  cpu=$(grep -E "(User|System) time" "$work/log" | awk '{s += $NF} END {printf "%.1f", s}')
  # CPU seconds (user + system) hardly depend on other load; the share says how many
  # cores were busy on average, so cpu / 2 is the wall time on two free cores.
  printf '%-14s wall %-9s cpu %6ss  share %4s cores  peak %6d MB  (%s tables, %s MB of files)\n' "$label" \
    "$seconds" "$cpu" "$(awk -v c="$cpu" -v w="$wall" 'BEGIN {printf "%.2f", (w > 0 ? c / w : 0)}')" \
    $((memory / 1024)) "$(grep -c '^k' "$work/log")" "$(du -sm "$work/$label" | cut -f1)"
  grep '^k' "$work/log" | sed 's/^/    /'
  rm -rf "${work:?}/$label"
}

echo "== kestrane tb gen on $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "${1:-}" = "--work" ]; then
  [ $# -eq 3 ] || { echo "usage: bench/tb_generate.sh --work DIR NAME" >&2; exit 2; }
  workdir=$2
  mkdir -p "$workdir/files"
  for table in $(build/kestrane tb gen --plan "$3"); do
    [ ${#table} -lt 5 ] && continue  # three and four pieces: seconds, made along with the first
    if [ -f "$workdir/$table.work" ]; then
      echo "$table: in the work directory"
      continue
    fi
    /usr/bin/time -v build/kestrane tb gen --emd --work "$workdir" --out "$workdir/files" "$table" \
      2> "$work/log" || { cat "$work/log"; exit 1; }
    wall=$(grep "Elapsed (wall clock)" "$work/log" | awk '{print $NF}')
    memory=$(grep "Maximum resident set size" "$work/log" | awk '{print $NF}')
    cpu=$(grep -E "(User|System) time" "$work/log" | awk '{s += $NF} END {printf "%.1f", s}')
    printf '%-6s wall %-9s cpu %7ss  peak %6d MB  %s\n' "$table" "$wall" "$cpu" $((memory / 1024)) \
      "$(grep "^$table " "$work/log" | sed 's/  */ /g' | cut -d' ' -f3-)"
  done
  exit 0
fi
case "${1:-}" in
  "")
    measure "3+4 pieces" --all 3 --all 4
    measure "kqkr" kqkr
    ;;
  five)
    measure "krpkr" krpkr
    measure "kqrkr" kqrkr
    ;;
  *)
    for name in "$@"; do measure "$name" "$name"; done
    ;;
esac
