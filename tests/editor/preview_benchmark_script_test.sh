#!/usr/bin/env bash
# The preview benchmark's script started while a Wine server already serves its prefix,
# as it is under ctest: it must use that server, run the benchmark, and leave the server
# running for the one who started it. The caller has started the Wine environment.
#   tests/editor/preview_benchmark_script_test.sh win32|win64
set -uo pipefail
build=${1:?usage: preview_benchmark_script_test.sh win32|win64}
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -n "${WINESERVER:-}" ] || { echo "FAIL: no Wine environment (tools/wine-env.sh)"; exit 1; }

NIMBREL_KEEP_DISPLAY=1 bash "$root/tests/editor/run_preview_benchmark.sh" "$build" --paint-only --passes 3
status=$?
[ $status -eq 0 ] || { echo "FAIL: the benchmark script exited with status $status"; exit 1; }
# Exit status 2: a server still serves the prefix.
"$WINESERVER" -p
status=$?
[ $status -eq 2 ] || { echo "FAIL: the benchmark script stopped the server it did not start"; exit 1; }
echo "the benchmark script ran on the prefix's server and left it running"
