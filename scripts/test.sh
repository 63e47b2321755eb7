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
    ctest --preset "$1" -j"$JOBS"
}

# The configurations are the presets of CMakePresets.json. scripts/run-example.sh uses "plain" too,
# so the two share build/.
cmake --preset plain
cmake --build --preset plain -j"$JOBS"
run_suite plain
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

cmake --preset sanitizers
cmake --build --preset sanitizers -j"$JOBS"
# The preset's test environment makes every sanitizer report abort its test, so a report can only
# show up as a failed test.
run_suite sanitizers

# Every input of every fuzz corpus once, as a regression suite; scripts/fuzz.sh shares this build.
cmake --preset fuzzing
cmake --build --preset fuzzing -j"$JOBS"
run_suite fuzzing
