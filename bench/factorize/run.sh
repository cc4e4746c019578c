#!/usr/bin/env bash
# Builds the factorization benchmark optimised (as shipped, for this
# processor, and with the portable products) and runs each once. coreutils'
# factor and PARI/GP's gp are installed first when they are missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
missing=()
command -v factor >/dev/null || missing+=(coreutils)
command -v gp >/dev/null || missing+=(pari-gp)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
dir=build/bench-release
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKAVRIL_TESTS=ON >/dev/null
cmake --build "$dir" -j"${JOBS:-6}" --target factorize_bench factorize_bench_portable factorize_bench_native >/dev/null
echo "== 64 x 64-bit products by the compiler's 128-bit type"
"$dir/bin/factorize_bench" "$@"
echo
echo "== the same built for this processor (-march=native)"
"$dir/bin/factorize_bench_native" "$@"
echo
echo "== 64 x 64-bit products from 32-bit halves (the portable path)"
"$dir/bin/factorize_bench_portable" "$@"
