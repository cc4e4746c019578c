#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
#   --package  also what `cpack -G DEB` needs (dpkg-shlibdeps, file)
#   --tests    also what the tests need (the package's tools among them)
set -euo pipefail

packages=(g++ cmake make pkg-config libncurses-dev)
case "${1:-}" in
  --package) packages+=(dpkg-dev file) ;;
  # coreutils' factor: the factorization's reference in the tests and its
  # benchmark (PARI/GP, the benchmark's second reference, follows below);
  # lintian checks the Debian package.
  --tests) packages+=(libgtest-dev libvterm-dev groff-base dpkg-dev file coreutils lintian) ;;
esac

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
optional_missing=()
if [ "${1:-}" = "--tests" ]; then
  # What some parts of the test run need; without it those parts do not run
  # and the test run's summary says so. CI must run everything, so there
  # they are required.
  #   dosbox                    the DOS programs' suite
  #   clang, libclang-rt-14-dev the fuzz targets (libFuzzer)
  #   pari-gp                   a second factorization the benchmark compares with
  #   fd-find                   a second file finder explorer's scan benchmark compares with
  for p in dosbox clang libclang-rt-14-dev pari-gp fd-find; do
    installed "$p" || optional_missing+=("$p")
  done
  if [ "${CI:-}" = "true" ]; then
    missing+=("${optional_missing[@]}")
    optional_missing=()
  fi
fi
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ ${#optional_missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ${#optional_missing[@]} -gt 0 ]; then
  echo "Installing: ${optional_missing[*]}"
  { [ ${#missing[@]} -gt 0 ] || $sudo apt-get update -qq; } &&
    $sudo apt-get install -y -qq --no-install-recommends "${optional_missing[@]}" ||
    echo "note: could not install ${optional_missing[*]}; the parts that need them will not run"
fi
