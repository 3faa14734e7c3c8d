#!/usr/bin/env bash
# Times our resource updater against the system's (BeginUpdateResourceW and friends)
# and a plain file copy, under Wine; with "native", our updater and a copy on this host.
# Build first: ./build.sh win64 (or win32 where 32-bit Wine runs, or native). Without
# program arguments it runs three cases: 3,000 picture-sized resources; a small module, as a
# skin's, of 1,000 ids of 16 bytes, where the fixed cost of an update shows; and 20,000
# names. Program arguments (--count, --max-kb, --names, --repeat) run that one case instead.
#   tests/resupdate/run_benchmark.sh [win64|win32|native] [program arguments]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=win64
if [ "${1:-}" = win32 ] || [ "${1:-}" = win64 ] || [ "${1:-}" = native ]; then build=$1; shift; fi
exe="build/$build/tests/resupdate/resupdate_benchmark"
[ $build = native ] || exe="$exe.exe"
[ -f "$exe" ] || { echo "missing $exe: run ./build.sh $build" >&2; exit 2; }
cases=("$*")
[ $# -gt 0 ] || cases=("--repeat 9" "--count 1000 --max-kb 0 --repeat 31" "--count 20000 --max-kb 0 --names --repeat 9")
work=$(mktemp -d)
run() {
  local case
  for case in "${cases[@]}"; do
    echo "== $case"
    # shellcheck disable=SC2086  # each case is a list of arguments
    "$@" $case
  done
}
if [ $build = native ]; then
  trap 'rm -rf "$work"' EXIT
  run "$exe" --folder "$work"
  exit
fi
trap 'wine_env_stop; rm -rf "$work"' EXIT
. tools/wine-env.sh
wine_env_start "$PWD/build/$build/wineprefix" "$build"
run timeout 600 "$WINE" "$exe" --folder "Z:$work"
