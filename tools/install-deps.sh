#!/usr/bin/env bash
# Installs what the builds and tests need on Debian 12. Safe to run again: it only
# calls apt when a package is missing.
set -euo pipefail

packages=(
  cmake make g++ python3
  googletest libbenchmark-dev          # unit tests (native and mingw), native benchmarks
  clang libclang-rt-14-dev             # libFuzzer targets
  g++-mingw-w64-i686 g++-mingw-w64-x86-64
  wine wine32:i386 wine64 xvfb         # running the Windows builds
  imagemagick xdotool                  # screenshots and driving windows by hand
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
$sudo dpkg --add-architecture i386
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
