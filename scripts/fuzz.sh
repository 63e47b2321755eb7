#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan) in build-fuzz/ and runs one of them for a chosen
# time, starting from its seed corpus. What the run finds stays in build-fuzz/: new inputs in
# build-fuzz/corpus/TARGET, an input that broke a check in build-fuzz/artifacts/TARGET/.
#
#   scripts/fuzz.sh                        list the targets
#   scripts/fuzz.sh TARGET [SECONDS] [ARG...]
#       run TARGET (e.g. node_list) for SECONDS (default 60); ARGs go to libFuzzer,
#       e.g. -runs=1000000 to stop after that many inputs, or -jobs=4 -workers=4
#
# The host stand-in interns every name it is asked about and never frees one, as a host does, so a
# run's memory grows slowly (up to a few hundred MB per million inputs beyond ASan's own 500 MB);
# give runs of hours more room than libFuzzer's default 2 GB with -rss_limit_mb.
#
# To keep what a run found as seeds, merge it into the repository's corpus (only inputs that add
# coverage are taken):
#   build-fuzz/fuzz/TARGET_fuzzer -merge=1 fuzz/corpus/TARGET build-fuzz/corpus/TARGET
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

targets=()
for source in fuzz/*_fuzzer.cpp; do
    name=${source#fuzz/}
    targets+=("${name%_fuzzer.cpp}")
done
if (($# == 0)); then
    echo "Targets: ${targets[*]}"
    echo "Usage: scripts/fuzz.sh TARGET [SECONDS] [LIBFUZZER-ARG...]"
    exit 0
fi
target=$1
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
if [[ ! -f fuzz/${target}_fuzzer.cpp ]]; then
    echo "No fuzz target '$target'; targets: ${targets[*]}" >&2
    exit 2
fi

bash scripts/test.sh --install-only
# The "fuzzing" preset of CMakePresets.json, which scripts/test.sh uses too.
cmake --preset fuzzing >/dev/null
cmake --build --preset fuzzing -j"${JOBS:-$(nproc)}" --target "${target}_fuzzer"

corpus=build-fuzz/corpus/$target
artifacts=build-fuzz/artifacts/$target
mkdir -p "$corpus" "$artifacts"
cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
exec build-fuzz/fuzz/"${target}_fuzzer" -max_total_time="$seconds" -dict=fuzz/blkmap.dict \
    -artifact_prefix="$artifacts/" "$@" "$corpus"
