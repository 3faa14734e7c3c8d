#!/usr/bin/env bash
# How the builder scales with its script: N definitions with N raw-data or icon lines
# that use them, timed for growing N against the smallest N in the same run, and the
# peak memory of a 100 MB script line and of a 100 MB script that starts with a NUL
# against the script's size.
#   tests/builder/bench_script_scale.sh NATIVE_BUILD_DIR [WINDOWS_BUILD_DIR] [N ...]
# The native part runs build_skin (tests/builder/build_skin_tool.cpp); the Windows part
# runs OrvaneSkinBuilder.exe /build on icon lines, for which the caller has started the
# Wine environment (tools/wine-env.sh). Default counts: 10000 20000 40000.
set -euo pipefail
native=$(cd "${1:?usage: bench_script_scale.sh NATIVE_BUILD_DIR [WINDOWS_BUILD_DIR] [N ...]}" && pwd)
shift
windows=""
if [ $# -gt 0 ] && [ -d "$1" ]; then windows=$(cd "$1" && pwd); shift; fi
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 20000 40000)
here=$(cd "$(dirname "$0")" && pwd)
tool=$native/tests/builder/build_skin
work=$native/bench-script-scale
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1 </dev/null; e=$(date +%s.%N); awk "BEGIN {print $e - $s}"; }
skin() { rm -rf "$work/$1-$2"; python3 "$here/make_scale_skin.py" "$work/$1-$2" "$1" "$2"; echo "$work/$1-$2"; }

# Median of three runs of "$@"; prints one line and the growth against the first count.
scale() {
  local label=$1 kind=$2 first="" n dir t
  shift 2
  for n in "${counts[@]}"; do
    dir=$(skin "$kind" "$n")
    t=$(for _ in 1 2 3; do seconds "$@" "$dir"; done | median)
    [ -n "$first" ] || first=$t
    printf '%-8s %-8s %6d lines: %7.2f s   x%.1f against %d\n' "$label" "$kind" "$n" "$t" \
      "$(awk "BEGIN {print $t / $first}")" "${counts[0]}"
    rm -rf "$dir"
  done
}

windows_build() {  # the program beside the skin's Files, as a skin maker runs it
  cp "$windows/builder/OrvaneSkinBuilder.exe" "$1/"
  "$WINE" "$1/OrvaneSkinBuilder.exe" /build
}

scale native defines "$tool"
scale native icons "$tool"
[ -z "$windows" ] || scale wine icons windows_build

for kind in long-line nul-first; do
  dir=$(skin "$kind" 104857600)
  size=$(stat -c %s "$dir/Files/graph.rc")
  peak=$(/usr/bin/time -f %M "$tool" "$dir" 2>&1 >/dev/null | tail -1)
  printf 'native   %-9s script of %d MB: peak %d MB, x%.1f the script\n' "$kind" $((size >> 20)) $((peak >> 10)) \
    "$(awk "BEGIN {print $peak * 1024 / $size}")"
  rm -rf "$dir"
done
