#!/usr/bin/env bash
# Sets up a Debian machine, builds everything and runs the whole test suite: in an optimised build
# (which also runs each test executable once under valgrind memcheck, builds the benchmarks and
# gives them a short smoke run), and again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Then builds the fuzz targets with clang and replays their corpora under the same sanitizers.
# Exits non-zero on any failure, sanitizer report or memcheck error.
#
#   scripts/test.sh                  install what is missing, build, test
#   scripts/test.sh --install-only   only install what is missing
#   JOBS=4 scripts/test.sh           build and test with at most 4 jobs (default: one per core)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

PACKAGES=(build-essential cmake libboost-dev libgtest-dev libgmock-dev libbenchmark-dev googletest pkg-config
    valgrind clang libclang-rt-dev)
JOBS=${JOBS:-$(nproc)}

install_missing() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "No dpkg on this machine; make sure these are installed: ${PACKAGES[*]}" >&2
        return 0
    fi
    local missing=() package
    for package in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if ((${#missing[@]} == 0)); then
        return 0
    fi
    if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null 2>&1; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q
        apt-get install -y -q --no-install-recommends "${missing[@]}"
    else
        echo "Missing packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
}

install_missing
if [[ ${1:-} == --install-only ]]; then
    exit 0
fi

run_suite() {
    ctest --test-dir "$1" --output-on-failure --no-tests=error -j"$JOBS"
}

# scripts/run-example.sh configures build/ the same way, so the two share one build.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBLKMAP_SANITIZE=OFF -DBLKMAP_BUILD_TESTS=ON \
    -DBLKMAP_BUILD_BENCH=ON -DBLKMAP_MEMCHECK=ON
cmake --build build -j"$JOBS"
run_suite build
# The installed package, as a host project finds it: install into a scratch prefix, then build
# and run a small consumer against it.
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install build --prefix "$prefix/install" >/dev/null
cmake -S examples/consumer -B "$prefix/consumer" -DCMAKE_PREFIX_PATH="$prefix/install" >/dev/null
cmake --build "$prefix/consumer" -j"$JOBS"
"$prefix/consumer/blkmap_consumer" >/dev/null

if [[ -x build/bench/blkmap_bench ]]; then
    build/bench/blkmap_bench --benchmark_min_time=0.01
fi

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBLKMAP_SANITIZE=ON -DBLKMAP_BUILD_TESTS=ON \
    -DBLKMAP_BUILD_BENCH=OFF
cmake --build build-asan -j"$JOBS"
# Every sanitizer report aborts its test, so a report can only show up as a failed test.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-asan

# Every input of every fuzz corpus once, as a regression suite; scripts/fuzz.sh shares this build.
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DBLKMAP_BUILD_FUZZERS=ON -DBLKMAP_BUILD_TESTS=OFF -DBLKMAP_BUILD_BENCH=OFF
cmake --build build-fuzz -j"$JOBS"
run_suite build-fuzz
