#!/usr/bin/env bash
# What a killed or failed build of OrvaneSkinBuilder leaves, with the program itself under
# Wine:
#  - killed (kill -9) at moments spread over the writing of a large module, again and
#    again for SECONDS: the module's name holds the old module or the new one, nothing
#    else; a later build removes what the killed ones left beside it, and no other file;
#  - on a full disk (a small tmpfs, where this runs as root): the old module stays, the
#    error box shows, then the window, and the program ends with a non-zero exit code.
#   tests/builder/failed_build.sh BUILD_DIR [SECONDS]   (default 20)
# The caller has started the Wine environment with a display (tools/wine-env.sh).
set -euo pipefail
build=$(cd "${1:?usage: failed_build.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-20}
work=$build/failed-build
program=$build/builder/OrvaneSkinBuilder.exe
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# A skin in $1 whose graph.rc names $2 pictures of $3 KB, with $4 strings.
make_skin() {
  local skin=$1 count=$2 kb=$3 strings=$4 i
  mkdir -p "$skin/Files/pics"
  for i in $(seq "$count"); do
    [ -e "$skin/Files/pics/p$i.bin" ] || head -c $((kb * 1024)) /dev/urandom >"$skin/Files/pics/p$i.bin"
  done
  {
    printf 'BEGIN\r\n'
    for i in $(seq "$strings"); do printf ' %d "s%d"\r\n' "$i" "$i"; done
    printf 'END\r\n'
    for i in $(seq "$count"); do printf '%d RCDATA "pics\\p%d.bin"\r\n' $((100 + i)) "$i"; done
  } >"$skin/Files/graph.rc"
  cp "$program" "$skin/"
}

build_skin() {  # skin; the exit code must be 0
  local code=0
  timeout 120 "$WINE" "$1/OrvaneSkinBuilder.exe" /build </dev/null >/dev/null 2>&1 || code=$?
  [ $code = 0 ] || fail "the build in $1 exited with $code"
}

echo "== killed builds, for ${seconds} s"
skin=$work/killed
rm -rf "$skin"
make_skin "$skin" 15 4096 1
build_skin "$skin"
cp "$skin/_skin/graph.dll" "$work/old.dll"
make_skin "$skin" 15 4096 2
build_skin "$skin"
cp "$skin/_skin/graph.dll" "$work/new.dll"
cmp -s "$work/old.dll" "$work/new.dll" && fail "the two modules are the same"
cp "$work/old.dll" "$skin/_skin/graph.dll"
echo "not a module" >"$skin/_skin/notes.txt"
start=$(date +%s.%N)
"$WINE" "$skin/OrvaneSkinBuilder.exe" /build </dev/null >/dev/null 2>&1
took=$(awk "BEGIN {print $(date +%s.%N) - $start}")
cp "$work/old.dll" "$skin/_skin/graph.dll"
kills=0 left=0 end=$(awk "BEGIN {print $(date +%s) + $seconds}")
while [ "$(date +%s)" -lt "$end" ]; do
  "$WINE" "$skin/OrvaneSkinBuilder.exe" /build </dev/null >/dev/null 2>&1 &
  pid=$!
  sleep "$(awk -v t="$took" -v r=$RANDOM 'BEGIN {print 0.05 + t * r / 32768}')"
  kill -9 $pid 2>/dev/null && kills=$((kills + 1))
  wait $pid 2>/dev/null || true
  if ! cmp -s "$skin/_skin/graph.dll" "$work/old.dll" && ! cmp -s "$skin/_skin/graph.dll" "$work/new.dll"; then
    fail "after a kill graph.dll is neither the old module nor the new one ($(stat -c %s "$skin/_skin/graph.dll") bytes)"
    break
  fi
  left=$(find "$skin/_skin" -name '*.tmp' | wc -l)
done
build_skin "$skin"
cmp -s "$skin/_skin/graph.dll" "$work/new.dll" || fail "the build after the kills did not write the new module"
kept=$(cd "$skin/_skin" && ls -A | tr '\n' ' ')
[ "$kept" = "graph.dll notes.txt " ] || fail "_skin after the kills and a build holds: $kept"
echo "$kills kills of a $(stat -c %s "$work/new.dll")-byte build (${took} s), $left temporary files left by the last; after a build: $kept"

echo "== a full disk"
full=$work/full
mkdir -p "$full"
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; then
  echo "SKIPPED: no display or no xdotool"
elif ! mount -t tmpfs -o size=24m tmpfs "$full" 2>/dev/null; then
  echo "SKIPPED: no tmpfs can be mounted here (not root?)"
else
  trap 'umount "$full" 2>/dev/null || true' EXIT
  skin=$full/skin
  make_skin "$skin" 1 64 1
  build_skin "$skin"
  cp "$skin/_skin/graph.dll" "$work/old-full.dll"
  make_skin "$skin" 2 2048 1  # a module of 2 MB, which the disk has no room for
  dd if=/dev/zero of="$full/filler" bs=64k 2>/dev/null || true
  truncate -s -1M "$full/filler"
  "$WINE" "$skin/OrvaneSkinBuilder.exe" /build </dev/null >/dev/null 2>&1 &
  pid=$!
  box=""
  for _ in $(seq 300); do
    box=$(xdotool search --name '^OrvaneSkinBuilder$' 2>/dev/null | head -1) && [ -n "$box" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$box" ]; then
    fail "no error box on a full disk"
  else
    xdotool key --window "$box" Return
    window=""
    for _ in $(seq 100); do
      window=$(xdotool search --name '^Orvane Skin Builder$' 2>/dev/null | head -1) && [ -n "$window" ] && break
      sleep 0.1
    done
    [ -n "$window" ] || fail "no window after the error box"
    "$WINE" taskkill /im OrvaneSkinBuilder.exe >/dev/null 2>&1 || true
  fi
  code=0
  timeout 30 tail --pid=$pid -f /dev/null || kill -9 $pid 2>/dev/null || true
  wait $pid || code=$?
  [ $code = 1 ] || fail "a build on a full disk exited with $code, not 1"
  cmp -s "$skin/_skin/graph.dll" "$work/old-full.dll" || fail "the full disk did not leave the old module"
  kept=$(cd "$skin/_skin" && ls -A | tr '\n' ' ')
  [ "$kept" = "graph.dll " ] || fail "_skin after the full disk holds: $kept"
  echo "full disk: exit code $code, box ${box:+shown}, _skin holds: $kept"
  rm -rf "$skin" "$full/filler"
  umount "$full" && trap - EXIT
fi

if [ $failures = 0 ]; then echo "failed builds: all checks passed"; else echo "failed builds: $failures failures"; fi
[ $failures = 0 ]
