#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
#   --package  also what `cpack -G DEB` needs (dpkg-shlibdeps, file)
#   --tests    also what the tests need (the package's tools among them)
set -euo pipefail

packages=(g++ cmake make pkg-config libncurses-dev)
case "${1:-}" in
  --package) packages+=(dpkg-dev file) ;;
  --tests) packages+=(libgtest-dev libvterm-dev groff-base dpkg-dev file) ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
