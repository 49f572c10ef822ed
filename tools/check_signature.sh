#!/usr/bin/env bash
# Checks that `kestrane bench` searches the expected number of nodes: bench/signature holds
# the count. A change to play updates that file in the same commit, with the new count in
# the commit message. Usage: tools/check_signature.sh [path/to/kestrane]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/kestrane}
expected=$(tr -d '[:space:]' < bench/signature)
line=$("$program" bench | tail -n 1)
nodes=$(awk '{print $2}' <<<"$line")
if [ "$nodes" != "$expected" ]; then
  echo "bench signature: $program searched $nodes nodes, bench/signature expects $expected ($line)"
  exit 1
fi
echo "bench signature: $nodes, as bench/signature expects"
