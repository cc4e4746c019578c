#!/usr/bin/env bash
# Builds everything and runs all tests: once as is, once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests
jobs="$(nproc)"

for variant in debug sanitize; do
  dir="build/test-$variant"
  flags=(-DCMAKE_BUILD_TYPE=Debug -DKAVRIL_TESTS=ON)
  [ "$variant" = sanitize ] && flags+=(-DKAVRIL_SANITIZE=ON)
  echo "== $variant build"
  cmake -S . -B "$dir" "${flags[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs"
  echo "== $variant tests"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 120
done
echo "All tests passed."
