#!/usr/bin/env bash
# Checks that includes follow the layers, builds everything and runs every test: the unit
# tests (fast and slow tiers) and the UCI program's protocol tests, the benchmark programs'
# build, the bench node count of the plain and the README's tuned build against
# bench/signature, the fast tier and the
# protocol stress test again under AddressSanitizer and UndefinedBehaviorSanitizer and under
# ThreadSanitizer, the export tables of libkestrane.so and kestrane.dll, a GUI-like host
# driving libkestrane.so and, under wine, kestrane.dll, the kestrane program cross-built for
# 32- and 64-bit Windows (kestrane.exe) with the 64-bit one under wine (the protocol tests and
# a short match), the kestrane program under xboard and polyglot (a game and an analysis
# session, headless under Xvfb), Syzygy conversion games against stockfish, and a short run
# of every fuzz target over its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

# wine32 is an i386 package: the architecture is added before the package lists are read.
packages="cmake ninja-build g++ libgtest-dev g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 python3 xvfb xauth xboard polyglot stockfish
  wine wine32:i386 wine64 clang libclang-rt-14-dev libfathom-dev fathom"
missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing="$missing $package"
done
if [ -n "$missing" ]; then
  echo "== installing:$missing"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
fi

jobs=2

# A developer machine with ccache rebuilds a fresh clone from its cache (paths taken relative to
# the clone); a CI machine without it builds everything.
if command -v ccache > /dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$PWD"
fi

echo "== layers, header owners and include circles"
tools/check_layers.sh
python3 tools/check_header_owners.py
python3 tools/check_include_circles.py

echo "== Release build, the benchmark programs among it"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRANE_BENCH=ON > /dev/null
cmake --build build -j "$jobs"

echo "== the bench signature, of the plain build and of the README's tuned build (LTO, and PGO from a bench run)"
tools/check_signature.sh build/kestrane
cmake -S . -B build-tuned -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRANE_TESTS=OFF -DKESTRANE_LTO=ON \
  -DKESTRANE_PGO=ON > /dev/null
cmake --build build-tuned -j "$jobs" --target kestrane
tools/check_signature.sh build-tuned/kestrane

echo "== ASan + UBSan build, fast tier and the UCI protocol stress test"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRANE_SANITIZE=ON > /dev/null
cmake --build build-asan -j "$jobs" --target kestrane_tests kestrane
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan_suppressions.txt
build-asan/kestrane_tests --gtest_filter=-Slow* --gtest_brief=1
python3 tests/cli/uci_stress_test.py build-asan/kestrane --rounds 2
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

echo "== ThreadSanitizer build, the tests that stop a search from another thread, the search threads, the UCI program's threads"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRANE_TSAN=ON > /dev/null
cmake --build build-tsan -j "$jobs" --target kestrane_tests kestrane
TSAN_OPTIONS=halt_on_error=1 build-tsan/kestrane_tests --gtest_filter='Analyse.*:Interpreter.*:TbProbe.*:TbProbeRace.*:TbIndexThreads.*:TbCacheThreads.*:SearchThreads.*:SplitPoint*:SyzygyThreads.*' --gtest_brief=1
TSAN_OPTIONS=halt_on_error=1 python3 tests/cli/uci_stress_test.py build-tsan/kestrane --rounds 2
TSAN_OPTIONS=halt_on_error=1 python3 tests/cli/uci_stress_test.py build-tsan/kestrane --rounds 1 --threads 4

echo "== kestrane.dll and kestrane.exe for 32-bit Windows"
cmake -S . -B build-dll -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRANE_TESTS=OFF -DKESTRANE_LTO=ON \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake > /dev/null
cmake --build build-dll -j "$jobs"

echo "== kestrane.exe for 64-bit Windows"
cmake -S . -B build-win64 -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRANE_TESTS=OFF -DKESTRANE_LTO=ON \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake > /dev/null
cmake --build build-win64 -j "$jobs" --target kestrane
# Statically linked: a user copies kestrane.exe alone, with no MinGW runtime DLL beside it.
for exe in build-dll/kestrane.exe build-win64/kestrane.exe; do
  imports=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}' | tr '\n' ' ')
  echo "$exe imports $imports"
  if echo "$imports" | grep -qiE 'libstdc|libgcc|winpthread'; then echo "$exe needs MinGW runtime DLLs"; exit 1; fi
done

echo "== libkestrane.so driven by a GUI-like host program"
(cd build && ./library_host ./libkestrane.so)

echo "== export tables"
tools/check_exports.sh build/libkestrane.so build-dll/kestrane.dll

echo "== kestrane.dll driven by the same host, built for Win32, under wine"
# No Mono or Gecko: a new wine prefix then starts without asking for them. A kernel built
# without 32-bit support cannot start wine at all: that is said loudly, not passed over.
wine_works=0
wine --version > /dev/null 2>&1 && wine_works=1
if [ "$wine_works" = 1 ]; then
  (cd build-dll && WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" timeout 300 wine dll_host.exe)
else
  echo "!! SKIPPED: this machine cannot start wine ($(wine --version 2>&1 | tail -1)); the DLL was built and its exports checked, not run"
fi

echo "== kestrane.exe under wine: the UCI protocol tests and a short match against stockfish (64-bit), the stress test (32-bit too)"
if [ "$wine_works" = 1 ]; then
  win_start=$(date +%s)
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  timeout 300 python3 tools/uci_check.py "wine build-win64/kestrane.exe"
  timeout 300 python3 tests/cli/uci_stress_test.py "wine build-win64/kestrane.exe"
  timeout 300 python3 tests/cli/uci_stress_test.py "wine build-dll/kestrane.exe" --rounds 1
  timeout 300 python3 tools/match.py --engine "wine build-win64/kestrane.exe" --opponent /usr/games/stockfish \
    --games 2 --tc 1+0.1 --hash 16
  unset WINEDEBUG WINEDLLOVERRIDES
  echo "kestrane.exe under wine: $(( $(date +%s) - win_start )) s"
else
  echo "!! SKIPPED: this machine cannot start wine; kestrane.exe was built, not run"
fi

echo "== unit tests, fast and slow tiers; the UCI program's protocol tests"
ctest --test-dir build --output-on-failure

echo "== the kestrane program under xboard and polyglot: a game against stockfish, an analysis session"
python3 tests/cli/xboard_test.py build/kestrane --opponent stockfish

echo "== Syzygy conversion games against stockfish: four wins, two draws held a piece down"
python3 tests/cli/syzygy_games_test.py build/kestrane

echo "== fuzz targets, a short run over their seed corpora"
tools/fuzz.sh --runs 1000
