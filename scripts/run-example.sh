#!/usr/bin/env bash
# Sets up a Debian machine, builds the example host session and runs it. Arguments go to the session.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/test.sh --install-only
# The "plain" preset, as scripts/test.sh uses it, so the two share build/.
cmake --preset plain
cmake --build --preset plain -j"$(nproc)" --target host_session
exec build/examples/host_session "$@"
