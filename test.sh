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
# A short run of the fuzz targets, where clang and its libFuzzer are here.
fuzzer_lib="$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null || true)"
if [ -f "$fuzzer_lib" ]; then
  echo "== fuzz targets (${KAVRIL_FUZZ_SECONDS:-15} s each)"
  dir=build/fuzz
  cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DKAVRIL_FUZZ=ON -DKAVRIL_TESTS=OFF >/dev/null
  cmake --build "$dir" -j"$jobs" --target reader_fuzz builder_fuzz
  for target in reader builder; do
    corpus="$dir/corpus-$target"
    mkdir -p "$corpus"
    cp build/test-release/bin/K_TEXT.DAT "$corpus/shipped"
    printf -- '-~2072~-\n@a$ between @b@c$@$' >"$corpus/raw"
    (cd "$dir" && "bin/${target}_fuzz" -max_total_time="${KAVRIL_FUZZ_SECONDS:-15}" "corpus-$target" 2>fuzz-$target.log) ||
      { tail -n 40 "$dir/fuzz-$target.log"; exit 1; }
  done
else
  echo "== fuzz targets skipped: clang++ with libFuzzer is not installed"
fi
scripts/dos-suite.sh
echo "All tests passed."
