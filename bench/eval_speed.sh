#!/bin/sh
# Evaluations per second, caches cold and warm: builds bench/eval_speed.cpp in build/
# (Release) and runs it.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRANE_BENCH=ON >/dev/null
cmake --build build -j2 --target eval_speed >/dev/null
build/bench/eval_speed
