#!/usr/bin/env bash
# Runs every test: native unit tests, the same under AddressSanitizer/UBSan, a short
# bounded libFuzzer run of each fuzz target, and the Windows build's tests under Wine.
# Installs missing packages first. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
fuzz_seconds=${FUZZ_SECONDS:-20}
jobs=${JOBS:-$(nproc)}

tools/install-deps.sh
. tools/wine-env.sh
# The shipped programs are 32-bit; where this host cannot run 32-bit Wine the Windows
# tests run on the 64-bit build of the same sources.
if wine_can_run_win32; then wintest=win32; else wintest=win64; fi
builds=(native asan fuzz win32)
[ $wintest = win64 ] && builds+=(win64)
./build.sh "${builds[@]}"

status=0
step() { echo; echo "=== $*"; }

step "window descriptions, the window-test table and the pictures agree"
python3 tools/check-descriptions.py || status=1

step "every import the shipped programs and their 64-bit twins call through is bound"
# Read from the files, so it holds also where the 32-bit programs cannot run.
programs=()
for b in "${builds[@]}"; do
  case $b in win32 | win64) programs+=("build/$b/editor/NimbrelEditor.exe" "build/$b/builder/OrvaneSkinBuilder.exe") ;; esac
done
build/native/tests/shipped/check_program_imports tests/shipped/allowed_imports.txt "${programs[@]}" || status=1

step "native tests"
ctest --test-dir build/native --output-on-failure -j "$jobs" || status=1

step "native tests with AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir build/asan --output-on-failure -j "$jobs" || status=1

step "fuzzing, ${fuzz_seconds}s per target"
# fuzz_one name flag... seed-folder...: one bounded run, its verdict on stdout.
fuzz_one() {
  local f=$1 exe corpus
  shift
  exe=$(find build/fuzz -type f -name "$f" -perm -u+x | head -1)
  corpus="build/fuzz/corpus/$f"
  mkdir -p "$corpus"
  if "$exe" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
       "$corpus" "$@" </dev/null >"build/fuzz/$f.log" 2>&1; then
    echo "$f: $(grep -o 'Done [0-9]* runs in [0-9]* second' "build/fuzz/$f.log" | tail -1)s, no crash"
  else
    echo "$f: FAILED"; tail -40 "build/fuzz/$f.log"; return 1
  fi
}
if [ -f build/fuzz/fuzzers.txt ]; then
  # Each run keeps one core busy for its whole time: as many run at once as there are
  # jobs, and their verdicts are shown in the list's order.
  names=() pids=()
  report() { # index: waits for that run and shows its verdict
    wait "${pids[$1]}" || status=1
    cat "build/fuzz/${names[$1]}.verdict"
  }
  # A line: the target's name, then its own libFuzzer flags and seed folders.
  while IFS=$'\t' read -r -a fields; do
    [ ${#fields[@]} -gt 0 ] || continue
    [ ${#pids[@]} -lt "$jobs" ] || report $((${#pids[@]} - jobs))
    fuzz_one "${fields[@]}" </dev/null >"build/fuzz/${fields[0]}.verdict" 2>&1 &
    names+=("${fields[0]}") pids+=($!)
  done < build/fuzz/fuzzers.txt
  for ((i = ${#pids[@]} > jobs ? ${#pids[@]} - jobs : 0; i < ${#pids[@]}; i++)); do report $i; done
else
  echo "no fuzz targets"
fi

step "Windows tests under Wine ($wintest)"
trap wine_env_stop EXIT
wine_env_start "$root/build/$wintest/wineprefix" $wintest
ctest --test-dir build/$wintest --output-on-failure -j "$jobs" || status=1

echo
if [ $status -eq 0 ]; then echo "all test runs passed"; else echo "SOME TEST RUNS FAILED"; fi
exit $status
