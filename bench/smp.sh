#!/usr/bin/env bash
# Search threads: time to depth and nodes per second on the bench positions at a fixed depth
# with 1 and 2 threads (and 4, 8, ... up to the machine's processors), and the ratios against
# one thread; with --match, then a match of Threads=2 against Threads=1 through the referee.
#
# Usage: bench/smp.sh [DEPTH] [--runs R] [--ceiling] [--match GAMES] [--tc BASE+INC]
#   DEPTH  the bench depth (default 10); R runs of each thread count are summed (default 3)
#   --ceiling  each run also starts two one-thread benches at once: their nodes per second
#              together, against one bench alone, are the most any two threads can reach on
#              this machine (the processors slow each other down through their shared caches
#              and memory), the figure to read the ratio at 2 threads against
#   --match GAMES  plays GAMES games (the goal: at least 200 at 10+0.1, about 1.5 hours
#                  on two processors) from tools/openings.txt
# KESTRANE=path/to/kestrane (default build/kestrane). Run it alone: other work on the
# machine's processors spoils both figures.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
kestrane=$(realpath -m "${KESTRANE:-$here/build/kestrane}")
depth=10 runs=3 games=0 tc=10+0.1 ceiling=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --ceiling) ceiling=1; shift ;;
    --match) games=$2; shift 2 ;;
    --tc) tc=$2; shift 2 ;;
    *) depth=$1; shift ;;
  esac
done
[ -x "$kestrane" ] || { echo "no kestrane binary at $kestrane (build it first)" >&2; exit 2; }

cpus=$(nproc 2>/dev/null || echo 2)
counts="1 2"
n=4
while [ "$n" -le "$cpus" ]; do counts="$counts $n"; n=$((n * 2)); done

# The thread counts take turns within each run, so that a slow spell of the machine falls on
# all of them rather than on one.
declare -A time_of nps_of nodes_of
for threads in $counts; do time_of[$threads]=0 nodes_of[$threads]=0; done
pair_nps=0  # the two side-by-side benches' nodes per second, summed over the runs
for _ in $(seq "$runs"); do
  for threads in $counts; do
    line=$("$kestrane" bench "$depth" --threads "$threads" | tail -n 1)  # Nodes: N  Time: MS  NPS: R
    nodes_of[$threads]=$((nodes_of[$threads] + $(echo "$line" | awk '{print $2}')))
    time_of[$threads]=$((time_of[$threads] + $(echo "$line" | awk '{print $4}')))
  done
  if [ "$ceiling" -eq 1 ]; then
    first=$(mktemp) second=$(mktemp)
    "$kestrane" bench "$depth" | tail -n 1 >"$first" &
    "$kestrane" bench "$depth" | tail -n 1 >"$second"
    wait
    pair_nps=$((pair_nps + $(awk '{print $6}' "$first") + $(awk '{print $6}' "$second")))
    rm -f "$first" "$second"
  fi
done
for threads in $counts; do
  total_ms=${time_of[$threads]}
  nps_of[$threads]=$((total_ms > 0 ? nodes_of[$threads] * 1000 / total_ms : 0))
  printf 'threads %3d: depth %d in %7d ms over %d runs, %9d nodes/s\n' "$threads" "$depth" "$total_ms" "$runs" \
    "${nps_of[$threads]}"
done
for threads in $counts; do
  [ "$threads" -eq 1 ] && continue
  printf 'threads %3d / 1: time to depth %.2f (goal at 2: at most 0.60), nodes per second %.2f (goal at 2: at least 1.90)\n' \
    "$threads" "$(echo "${time_of[$threads]} / ${time_of[1]}" | bc -l)" "$(echo "${nps_of[$threads]} / ${nps_of[1]}" | bc -l)"
done
if [ "$ceiling" -eq 1 ] && [ "${nps_of[1]}" -gt 0 ]; then
  # The two benches' rates added, averaged over the runs, against one thread's rate alone.
  printf 'two one-thread benches at once / one alone: nodes per second %.2f (the ceiling at 2 threads)\n' \
    "$(echo "$pair_nps / $runs / ${nps_of[1]}" | bc -l)"
fi

if [ "$games" -gt 0 ]; then
  echo "match: Threads=2 against Threads=1, $games games at $tc (goal: at least +50 Elo at 10+0.1)"
  python3 "$here/tools/match.py" --engine "$kestrane" --engine-option Threads=2 --opponent "$kestrane" \
    --opponent-option Threads=1 --games "$games" --tc "$tc" --openings "$here/tools/openings.txt"
fi
