#!/usr/bin/env bash
# Builds everything and runs all tests: once optimised as the programs are
# shipped, once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests
jobs="$(nproc)"

for variant in release sanitize; do
  dir="build/test-$variant"
  flags=(-DKAVRIL_TESTS=ON)
  if [ "$variant" = sanitize ]; then
    flags+=(-DCMAKE_BUILD_TYPE=Debug -DKAVRIL_SANITIZE=ON)
  else
    flags+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  fi
  echo "== $variant build"
  cmake -S . -B "$dir" "${flags[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs"
  echo "== $variant tests"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 120
done
echo "All tests passed."
