#!/usr/bin/env bash
# Times OrvaneSkinBuilder from the command line on generated skins against a plain copy
# of the same input files to a new folder, run in turn in the same call.
#   tests/builder/bench_build.sh BUILD_DIR [COUNT ...]      (default counts: 1000 3000)
# The caller has started the Wine environment (tools/wine-env.sh). Prints the median
# wall time of five runs of each, and their ratio.
set -euo pipefail
build=$(cd "${1:?usage: bench_build.sh BUILD_DIR [COUNT ...]}" && pwd)
shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000 3000)
here=$(cd "$(dirname "$0")" && pwd)
work=$build/bench-skin
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1 </dev/null; e=$(date +%s.%N); awk "BEGIN {print $e - $s}"; }

for n in "${counts[@]}"; do
  skin=$work/s$n
  rm -rf "$skin"
  python3 "$here/make_bench_skin.py" "$skin" "$n"
  cp "$build/builder/OrvaneSkinBuilder.exe" "$skin/"
  "$WINE" "$skin/OrvaneSkinBuilder.exe" /build >/dev/null 2>&1 </dev/null  # warm-up
  builds=() copies=()
  for _ in 1 2 3 4 5; do
    builds+=("$(seconds "$WINE" "$skin/OrvaneSkinBuilder.exe" /build)")
    copies+=("$(seconds sh -c "rm -rf '$work/copy' && cp -r '$skin/Files' '$work/copy'")")
  done
  b=$(printf '%s\n' "${builds[@]}" | median)
  c=$(printf '%s\n' "${copies[@]}" | median)
  printf '%5d pictures (%s): build %.3f s, copy %.3f s, ratio %.1f\n' "$n" "$(du -sh "$skin/Files" | cut -f1)" \
    "$b" "$c" "$(awk "BEGIN {print $b / $c}")"
done
