#!/usr/bin/env bash
# Times our resource updater against the system's (BeginUpdateResourceW and friends)
# and a plain file copy, under Wine; with "native", our updater and a copy on this host.
# Build first: ./build.sh win64 (or win32 where 32-bit Wine runs, or native). Extra
# arguments go to the program (--count, --max-kb, --names, --repeat).
#   tests/resupdate/run_benchmark.sh [win64|win32|native] [program arguments]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=win64
if [ "${1:-}" = win32 ] || [ "${1:-}" = win64 ] || [ "${1:-}" = native ]; then build=$1; shift; fi
exe="build/$build/tests/resupdate/resupdate_benchmark"
[ $build = native ] || exe="$exe.exe"
[ -f "$exe" ] || { echo "missing $exe: run ./build.sh $build" >&2; exit 2; }
work=$(mktemp -d)
if [ $build = native ]; then
  trap 'rm -rf "$work"' EXIT
  "$exe" --folder "$work" "$@"
  exit
fi
trap 'wine_env_stop; rm -rf "$work"' EXIT
. tools/wine-env.sh
wine_env_start "$PWD/build/$build/wineprefix" "$build"
timeout 600 "$WINE" "$exe" --folder "Z:$work" "$@"
