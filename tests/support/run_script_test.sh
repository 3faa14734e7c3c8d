#!/usr/bin/env bash
# Runs a test script within a time limit of its own, its output kept in a file and shown
# when it ends:
#   tests/support/run_script_test.sh SECONDS script.sh args...
# A Wine program the script starts can start processes of the prefix (its desktop) that
# outlive the script and keep whatever output they were given open; had they been given
# ctest's, ctest would wait for its own timeout after the script had ended. A script that
# does not end in time is stopped with everything it started, as a failure.
set -uo pipefail
limit=${1:?usage: run_script_test.sh SECONDS script.sh args...}
shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
code=0
timeout --kill-after=10 "$limit" bash "$@" </dev/null >"$log" 2>&1 || code=$?
cat "$log"
if [ $code = 124 ] || [ $code = 137 ]; then
  echo "FAIL: $(basename "$1") did not end within $limit s"
fi
exit $code
