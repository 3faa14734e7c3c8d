#!/usr/bin/env bash
# Times the preview's paint pass under Wine (the default layout in a 626 x 450 paint
# box, with and without "Show more contacts") against a bare copy of a bitmap of that
# size to the screen; then a drag step, large layouts, the paint pass of a long view with
# its first and with its last object selected, and the editor's start-up
# (editor_speed_benchmark). Build first: ./build.sh win64 (or win32 where 32-bit Wine runs).
# --paint-only leaves out the second program; other arguments go to the first
# (--passes N, --by-kind).
#   tests/editor/run_preview_benchmark.sh [win64|win32] [--paint-only] [program arguments]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=win64
if [ "${1:-}" = win32 ] || [ "${1:-}" = win64 ]; then build=$1; shift; fi
paint_only=""
if [ "${1:-}" = --paint-only ]; then paint_only=1; shift; fi
exe="build/$build/tests/editor/preview_benchmark.exe"
[ -f "$exe" ] || { echo "missing $exe: run ./build.sh $build" >&2; exit 2; }
. tools/wine-env.sh
trap wine_env_stop EXIT
wine_env_start "$PWD/build/$build/wineprefix" "$build"
# Through a pipe: a GUI program's output to a terminal is mangled.
timeout 600 "$WINE" "$exe" "$@" | cat
[ -n "$paint_only" ] && exit 0
# A drag step, opening and switching large views, painting a long view with an early and
# a late selection, the start-up against a bare window.
timeout 1800 "$WINE" "build/$build/tests/editor/editor_speed_benchmark.exe" | cat
