#!/usr/bin/env bash
# Builds kavril (with explorer, strindex and the text file) and runs it.
# Arguments are passed on to kavril.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKAVRIL_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" >/dev/null
exec build/release/bin/kavril "$@"
