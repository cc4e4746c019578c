#!/usr/bin/env bash
# The benchmarks' own result checks, in their quick modes: each benchmark
# must pass with --quick and must fail with --quick --corrupt (which spoils
# one of its answers on purpose), so a benchmark whose checks are broken is
# seen. Timings are printed but never judged here.
#   scripts/benchmark-checks.sh BIN-DIR
set -uo pipefail
bin=${1:?the directory of the built benchmarks}
benchmarks=(factorize_bench factorize_bench_portable memory_scan_bench clock_cpu_bench key_waiting_bench
  explorer_scan_bench render_latency_bench)
failed=0
for b in "${benchmarks[@]}"; do
  if [ ! -x "$bin/$b" ]; then
    echo "FAILED $b: not built"
    failed=1
    continue
  fi
  echo "== $b --quick"
  if ! "$bin/$b" --quick; then
    echo "FAILED $b: its quick run found a wrong result"
    failed=1
  fi
  echo "== $b --quick --corrupt"
  if "$bin/$b" --quick --corrupt >"$bin/$b.corrupt.log" 2>&1; then
    cat "$bin/$b.corrupt.log"
    echo "FAILED $b: a deliberately wrong result went unnoticed"
    failed=1
  else
    tail -n 3 "$bin/$b.corrupt.log"
    echo "(failed as it must)"
  fi
done
[ "$failed" -eq 0 ] && echo "${#benchmarks[@]} benchmarks checked their results"
exit "$failed"
