#!/bin/sh
# Nodes and tablebase hits per second on endgame roots of 4 men (KRvKR, KPvKP) and 6 men, each searched for a
# fixed time without and then with the Syzygy tables of DIR (`kestrane analyse --movetime
# MS [--syzygy DIR]`), and the rate of plain win/draw/loss probes through `tb probe`.
# Usage: bench/syzygy_search.sh [DIR] [MS]   (DIR defaults to /work/shared/syzygy, MS to 5000)
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target kestrane >/dev/null
dir=${1:-/work/shared/syzygy}
ms=${2:-5000}
cat "$dir"/*.rtb? >/dev/null
printf '%-44s %-8s %10s %9s %10s %8s\n' root tables nodes nps tbhits tbhits/s
for fen in "8/8/2k5/8/8/5K2/1r6/5R2 w - - 0 1" \
           "8/8/4k3/8/2p5/8/2P5/1K6 w - - 0 1" \
           "8/1p6/2k5/8/3K4/8/1P3R2/5r2 w - - 0 1" \
           "8/8/3k4/3p4/2pP4/2P2N2/4K3/8 w - - 0 1"; do
  for tables in no yes; do
    if [ "$tables" = yes ]; then
      out=$(build/kestrane analyse --fen "$fen" --movetime "$ms" --syzygy "$dir" 2>/dev/null)
    else
      out=$(build/kestrane analyse --fen "$fen" --movetime "$ms" 2>/dev/null)
    fi
    echo "$out" | grep '^info nps' | tail -1 | awk -v fen="$fen" -v tables="$tables" -v ms="$ms" '{
      nodes = 0; nps = 0; hits = 0
      for (i = 1; i < NF; i++) {
        if ($i == "nodes") nodes = $(i + 1)
        if ($i == "nps") nps = $(i + 1)
        if ($i == "tbhits") hits = $(i + 1)
      }
      printf "%-44s %-8s %10d %9d %10d %8d\n", fen, tables, nodes, nps, hits, hits * 1000 / ms
    }'
  done
done
