#!/usr/bin/env bash
# Times our resource updater against the system's (BeginUpdateResourceW and friends)
# and a plain file copy, under Wine. Build first: ./build.sh win64 (or win32 where
# 32-bit Wine runs). Extra arguments go to the program (--count, --max-kb, --repeat).
#   tests/resupdate/run_benchmark.sh [win64|win32] [program arguments]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=win64
if [ "${1:-}" = win32 ] || [ "${1:-}" = win64 ]; then build=$1; shift; fi
exe="build/$build/tests/resupdate/resupdate_benchmark.exe"
[ -f "$exe" ] || { echo "missing $exe: run ./build.sh $build" >&2; exit 2; }
work=$(mktemp -d)
trap 'wine_env_stop; rm -rf "$work"' EXIT
. tools/wine-env.sh
wine_env_start "$PWD/build/$build/wineprefix" "$build"
timeout 600 "$WINE" "$exe" --folder "Z:$work" "$@"
