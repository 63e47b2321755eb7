#!/usr/bin/env bash
# Sets up a Debian machine, builds the example host session and runs it. Arguments go to the session.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/test.sh --install-only
# Configured as scripts/test.sh configures build/, so the two share one build.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBLKMAP_SANITIZE=OFF -DBLKMAP_BUILD_TESTS=ON \
    -DBLKMAP_BUILD_BENCH=ON -DBLKMAP_MEMCHECK=ON
cmake --build build -j"$(nproc)" --target host_session
exec build/examples/host_session "$@"
