#!/bin/sh
# Index routine calls and index decodes per second: builds bench/tb_index_speed.cpp in
# build/ (Release) and runs it.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRANE_BENCH=ON >/dev/null
cmake --build build -j2 --target tb_index_speed >/dev/null
build/bench/tb_index_speed
