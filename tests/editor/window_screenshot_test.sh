#!/usr/bin/env bash
# The quick start's screenshots (tools/window-screenshot.sh): a program whose window is
# shown and painted only after seconds is photographed once it is painted, not before;
# a program that shows no window makes the wait fail within its limit, with one line
# saying so. The caller has started the Wine environment (tools/wine-env.sh).
#   tests/editor/window_screenshot_test.sh LATE_WINDOW_EXE
set -uo pipefail
program=${1:?usage: window_screenshot_test.sh late_window.exe}
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -n "${WINE:-}" ] && [ -n "${DISPLAY:-}" ] || { echo "FAIL: no Wine environment (tools/wine-env.sh)"; exit 1; }
. "$root/tools/window-screenshot.sh"
scratch=$(mktemp -d)
pid=""
finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$scratch"
}
trap finish EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Shown after 6 s, painted 2 s later: later than the 5 s the quick start once waited.
"$WINE" "$program" 6000 2000 >/dev/null 2>&1 &
pid=$!
if screenshot_when_painted "Late Window" "$scratch/late.png" 60; then
  window=$(xdotool search --onlyvisible --name "^Late Window" | head -1)
  if [ -z "$window" ]; then
    fail "the wait ended, but no window is shown"
  else
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The window's painted colour in the middle of its client area.
    pixel=$(convert "$scratch/late.png" -crop "1x1+$((X + WIDTH / 2))+$((Y + HEIGHT / 2))" -depth 8 txt:- |
            grep -o '#[0-9A-F]\{6\}' | head -1)
    [ "$pixel" = "#20A060" ] || fail "the screenshot shows $pixel where the window is painted #20A060"
  fi
else
  fail "the late window was not found"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=""

# No window within a limit of 3 s: the wait gives up with one line, and no screenshot.
"$WINE" "$program" 60000 0 >/dev/null 2>&1 &
pid=$!
start=$SECONDS
message=$(screenshot_when_painted "Late Window" "$scratch/none.png" 3 2>&1)
status=$?
[ $status -ne 0 ] || fail "the wait succeeded without a window"
[ $((SECONDS - start)) -le 10 ] || fail "the wait went on past its limit"
[ "$message" = 'no window "Late Window" was shown and painted within 3 s' ] || fail "it said: $message"
[ ! -e "$scratch/none.png" ] || fail "a screenshot was taken without a window"

[ $failed -eq 0 ] && echo "the screenshot waits for the painted window, and gives up at its limit"
exit $failed
