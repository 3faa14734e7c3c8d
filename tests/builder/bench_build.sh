#!/usr/bin/env bash
# Times OrvaneSkinBuilder from the command line on generated skins against two floors,
# run in turn in the same call: bench_floor.exe under the same Wine (it opens and reads
# the same files and writes as many bytes, the least a build must do there) and a plain
# native copy of the input files to a new folder.
#   tests/builder/bench_build.sh BUILD_DIR [COUNT ...]      (default counts: 1000 3000)
# The caller has started the Wine environment (tools/wine-env.sh). Prints the median
# wall time of seven runs of each, and the median of the build's ratio to each floor
# taken round by round, so that a machine whose speed drifts still gives fair ratios.
set -euo pipefail
build=$(cd "${1:?usage: bench_build.sh BUILD_DIR [COUNT ...]}" && pwd)
shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000 3000)
here=$(cd "$(dirname "$0")" && pwd)
work=$build/bench-skin
floor=$build/tests/builder/bench_floor.exe
. "$here/bench_timing.sh"

for n in "${counts[@]}"; do
  skin=$work/s$n
  rm -rf "$skin"
  python3 "$here/make_bench_skin.py" "$skin" "$n"
  cp "$build/builder/OrvaneSkinBuilder.exe" "$skin/"
  skinw=$("$WINE" winepath -w "$skin" 2>/dev/null </dev/null)
  "$WINE" "$skin/OrvaneSkinBuilder.exe" /build >/dev/null 2>&1 </dev/null  # warm-up
  "$WINE" "$floor" "$skinw" >/dev/null 2>&1 </dev/null || { echo "bench_floor.exe failed" >&2; exit 1; }
  builds=() floors=() copies=() toFloor=() toCopy=()
  for _ in 1 2 3 4 5 6 7; do
    b=$(seconds "$WINE" "$skin/OrvaneSkinBuilder.exe" /build)
    f=$(seconds "$WINE" "$floor" "$skinw")
    c=$(seconds sh -c "rm -rf '$work/copy' && cp -r '$skin/Files' '$work/copy'")
    builds+=("$b") floors+=("$f") copies+=("$c")
    toFloor+=("$(awk "BEGIN {print $b / $f}")") toCopy+=("$(awk "BEGIN {print $b / $c}")")
  done
  printf '%5d pictures (%s): build %.3f s, floor %.3f s, copy %.3f s; build/floor %.2f, build/copy %.1f\n' \
    "$n" "$(du -sh "$skin/Files" | cut -f1)" "$(printf '%s\n' "${builds[@]}" | median)" \
    "$(printf '%s\n' "${floors[@]}" | median)" "$(printf '%s\n' "${copies[@]}" | median)" \
    "$(printf '%s\n' "${toFloor[@]}" | median)" "$(printf '%s\n' "${toCopy[@]}" | median)"
done
