#!/usr/bin/env bash
# Configures and builds:
#   native  build/native  host g++: the portable libraries and their tests
#   win32   build/win32   i686 mingw-w64: NimbrelEditor.exe, OrvaneSkinBuilder.exe and
#                         their Windows tests
#   win64   build/win64   the same code as x86_64, for running the Windows tests on a
#                         host that cannot run 32-bit Wine
#   asan    build/asan    native with AddressSanitizer and UBSan
#   fuzz    build/fuzz    the libFuzzer targets (clang)
# Usage: ./build.sh [native] [win32] [win64] [asan] [fuzz]   (default: native win32)
# JOBS=N limits the parallel compiles (default: one per core); TARGETS="a b" builds only
# those targets (and what they need) of each build.
set -euo pipefail
cd "$(dirname "$0")"
jobs=${JOBS:-$(nproc)}
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(native win32)

for b in "${builds[@]}"; do
  case "$b" in
    native) args=() ;;
    asan) args=(-DNIMBREL_SANITIZE=ON) ;;
    fuzz) args=(-DNIMBREL_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
    win32) args=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-i686.cmake") ;;
    win64) args=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-x86_64.cmake") ;;
    *) echo "unknown build: $b" >&2; exit 2 ;;
  esac
  cmake -S . -B "build/$b" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${args[@]}" >/dev/null
  targets=()
  for t in ${TARGETS:-}; do targets+=(--target "$t"); done
  cmake --build "build/$b" -j "$jobs" "${targets[@]}" -- --no-print-directory -s
  echo "built build/$b"
done
