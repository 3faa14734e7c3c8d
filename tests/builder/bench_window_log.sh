#!/usr/bin/env bash
# Times a build from the builder's window, shown on the screen, against the same build
# from the command line, on skins whose graph.rc names LINES missing files: each gives one
# log line, so the difference is what the window's log costs.
#   tests/builder/bench_window_log.sh BUILD_DIR [LINES ...]   (default: 500 1000 2000 5000)
# RUNS=N runs of each (default 3; the medians are printed). The caller has started the Wine
# environment with a display (tools/wine-env.sh).
set -euo pipefail
build=$(cd "${1:?usage: bench_window_log.sh BUILD_DIR [LINES ...]}" && pwd)
shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(500 1000 2000 5000)
runs=${RUNS:-3}
work=$build/bench-log
bench=$build/tests/builder/bench_window_log.exe
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_timing.sh"

for n in "${counts[@]}"; do
  skin=$work/s$n
  rm -rf "$skin"
  mkdir -p "$skin/Files"
  awk -v n="$n" 'BEGIN { for (i = 1; i <= n; i++) printf "%d RCDATA \"missing%05d.png\"\r\n", i, i }' \
    >"$skin/Files/graph.rc"
  cp "$build/builder/OrvaneSkinBuilder.exe" "$skin/"
  skinw=$("$WINE" winepath -w "$skin" 2>/dev/null </dev/null)
  windows=() commands=() lines=
  for _ in $(seq "$runs"); do
    out=$("$WINE" "$bench" "$skinw" 2>/dev/null </dev/null)
    windows+=("${out%% s,*}")
    lines=${out##*, }
    commands+=("$(seconds "$WINE" "$skin/OrvaneSkinBuilder.exe" /build)")
  done
  w=$(printf '%s\n' "${windows[@]}" | median)
  c=$(printf '%s\n' "${commands[@]}" | median)
  printf '%5d missing files: window build %.3f s (%s in the log), /build %.3f s, difference %.3f s\n' \
    "$n" "$w" "$lines" "$c" "$(awk "BEGIN {print $w - $c}")"
done
