#!/usr/bin/env bash
# Builds everything and runs all tests: once optimised as the programs are
# shipped, once under AddressSanitizer and UndefinedBehaviorSanitizer, the
# DOS suite, the benchmarks' result checks in their quick modes, then a
# short run of the fuzz targets. One line per stage with its time; each
# stage's output goes to its log in build/logs, and only what failed is
# shown, with the log's path. The summary names whatever did not run, and
# why: a part that was skipped never passes silently.
#   KAVRIL_JOBS=n          parallel jobs (default: every core)
#   KAVRIL_FUZZ_SECONDS=n  time per fuzz target (default 15)
set -euo pipefail
cd "$(dirname "$0")"
jobs="${KAVRIL_JOBS:-$(nproc)}"
fuzz_seconds="${KAVRIL_FUZZ_SECONDS:-15}"
logs=build/logs
rm -rf "$logs"
mkdir -p "$logs"
began=$(date +%s%N)
tests_passed=0
tests_skipped=0
not_run=()  # "what (why)" for each part that did not run

seconds_since() {  # "12.3 s" since a date +%s%N
  local ms=$(( ($(date +%s%N) - $1) / 1000000 ))
  printf '%d.%d s' $((ms / 1000)) $((ms % 1000 / 100))
}

# What of a failed stage's log is worth reading: for tests, the output of the
# tests that failed and the summary; for builds, everything but progress.
show_failure() {
  local log=$1
  if grep -q 'tests failed out of' "$log"; then
    awk '/^ *Start +[0-9]+:/ { show = 0; next }
         /^ *[0-9]+\/[0-9]+ Test +#/ { show = ($0 !~ / Passed /) }
         /tests passed, [0-9]+ tests failed out of/ { show = 1 }
         show' "$log"
  else
    grep -Ev '^\[ *[0-9]+%\] |^(gmake|make)\[[0-9]+\]: (Entering|Leaving)|^-- ' "$log" | tail -n 200
  fi
}

# stage NAME COMMAND...: runs COMMAND with its output in build/logs/NAME.log.
stage() {
  local name=$1; shift
  local log="$logs/${name// /-}.log"
  local start; start=$(date +%s%N)
  if "$@" >"$log" 2>&1; then
    local note="" total skipped reason
    total=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log")
    if [ -n "$total" ]; then
      # CTest counts a test that skipped itself among the passed ones.
      skipped=$(grep -c '\*\*\*Skipped' "$log" || true)
      note="  $((total - skipped)) tests passed"
      [ "$skipped" -gt 0 ] && note+=", $skipped skipped"
      tests_passed=$((tests_passed + total - skipped))
      tests_skipped=$((tests_skipped + skipped))
    fi
    # A stage that could not run a part of itself says so on a line of its own.
    while IFS= read -r reason; do
      not_run+=("$reason")
      note+="  not run: $reason"
    done < <(sed -n 's/^not run: //p' "$log")
    while IFS= read -r reason; do note+="  ($reason)"; done < <(sed -n 's/^note: //p' "$log")
    printf '%-18s %8s%s\n' "$name" "$(seconds_since "$start")" "$note"
  else
    printf '%-18s %8s  FAILED\n' "$name" "$(seconds_since "$start")"
    show_failure "$log"
    echo "The whole log: $log"
    exit 1
  fi
}

build() {  # build DIR CMAKE-OPTIONS...
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" && cmake --build "$dir" -j"$jobs"
}

run_tests() {
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$1" --output-on-failure -j"$jobs" --timeout 120
}

fuzz_build() {
  cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DKAVRIL_FUZZ=ON -DKAVRIL_TESTS=OFF &&
    cmake --build build/fuzz -j"$jobs" --target reader_fuzz builder_fuzz
}

fuzz_targets() {  # each target for fuzz_seconds, from a small corpus
  local dir=build/fuzz
  for target in reader builder; do
    local corpus="$dir/corpus-$target"
    mkdir -p "$corpus" && cp build/test-release/bin/K_TEXT.DAT "$corpus/shipped" &&
      printf -- '-~2072~-\n@a$ between @b@c$@$' >"$corpus/raw" || return 1
    echo "== ${target}_fuzz"
    (cd "$dir" && "bin/${target}_fuzz" -max_total_time="$fuzz_seconds" "corpus-$target") || return 1
  done
}

stage "dependencies" scripts/install-deps.sh --tests
stage "release build" build build/test-release -DKAVRIL_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
stage "release tests" run_tests build/test-release
stage "sanitizer build" build build/test-sanitize -DKAVRIL_TESTS=ON -DCMAKE_BUILD_TYPE=Debug -DKAVRIL_SANITIZE=ON
stage "sanitizer tests" run_tests build/test-sanitize
stage "DOS suite" bash scripts/dos-suite.sh
stage "benchmark checks" bash scripts/benchmark-checks.sh build/test-release/bin

# The fuzz targets, where clang and its libFuzzer are here.
fuzzer_lib="$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null || true)"
if [ -f "$fuzzer_lib" ]; then
  stage "fuzz build" fuzz_build
  stage "fuzz run" fuzz_targets
else
  echo "fuzz targets       not run: clang++ with libFuzzer is not installed"
  not_run+=("fuzzing (clang with libFuzzer missing)")
fi

summary="All tests passed: $tests_passed tests"
if [ ${#not_run[@]} -gt 0 ] || [ "$tests_skipped" -gt 0 ]; then
  missing=$(printf '%s, ' "${not_run[@]}")
  [ "$tests_skipped" -gt 0 ] && missing+="$tests_skipped test$([ "$tests_skipped" -gt 1 ] && echo s) skipped, "
  summary+="; not run: ${missing%, }"
fi
echo "$summary; in $(seconds_since "$began")."
