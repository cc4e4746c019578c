#!/usr/bin/env bash
# Builds kavril (with strindex and the text file) and runs it.
# Arguments are passed on to kavril.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
log=build/release-build.log
mkdir -p build
echo "Building kavril (log: $log)..."
if ! { cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKAVRIL_TESTS=OFF &&
       cmake --build build/release -j"$(nproc)"; } >"$log" 2>&1; then
  tail -n 30 "$log"
  echo "The build failed; the whole log is in $log." >&2
  exit 1
fi
exec build/release/bin/kavril "$@"
