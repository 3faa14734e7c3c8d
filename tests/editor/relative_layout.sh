#!/usr/bin/env bash
# NimbrelEditor.exe started as a user starts it, in a skin's folder with the layout's
# bare name on the command line, and then driven with xdotool: the preview must show
# the skin of the layout's own folder (not a graph.dll beside the program, not colours
# from the Windows folder), and after the open dialog has browsed into another skin's
# folder, Yes to the unsaved-changes question must save into the layout's own file.
# The caller has started the Wine environment (tools/wine-env.sh).
#   tests/editor/relative_layout.sh BUILD_DIR
set -uo pipefail
build=$(cd "${1:?usage: relative_layout.sh BUILD_DIR}" && pwd)
[ -n "${WINE:-}" ] && [ -n "${DISPLAY:-}" ] || { echo "FAIL: no Wine environment (tools/wine-env.sh)"; exit 1; }
command -v xdotool >/dev/null && command -v import >/dev/null && command -v compare >/dev/null ||
  { echo "SKIPPED: xdotool or ImageMagick is missing"; exit 0; }
skins=$build/tests/editor/skins
work=$build/relative-layout
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
w() { "$WINE" winepath -w "$1" 2>/dev/null; }

rm -rf "$work"
mkdir -p "$work/program" "$work/A/_skin" "$work/B/_skin"
cp "$build/editor/NimbrelEditor.exe" "$work/program/"
# Another skin's pictures beside the program: the loader looks there first for a bare name.
cp "$skins/no_fallback/graph.dll" "$work/program/graph.dll"
for skin in A B; do cp "$skins/full/graph.dll" "$work/$skin/_skin/"; done
{
  printf '[VelmoraColors]\r\n'
  for key in $(seq 1 15); do printf '%d=%02X40%02X\r\n' "$key" $((key * 16)) $((255 - key * 16)); done
} >"$work/A/_skin/tincala.ini"
printf '{}' >"$work/A/_skin/a.cfg"  # the built-in views
printf '{}' >"$work/B/_skin/b.cfg"
layout=$(w "$work/A/_skin/a.cfg")

# Waits for a shown window whose caption matches $1; its id in `found`.
wait_window() {
  found=""
  local deadline=$((SECONDS + 30))
  while [ -z "$found" ] && [ $SECONDS -lt $deadline ]; do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$found" ] || sleep 0.2
  done
  [ -n "$found" ]
}

# Sends xdotool's `type` or `key` with its arguments to the shown window whose caption
# matches $1, found anew for each try: under load Wine can replace a dialog's X window
# while it comes up, and what is sent to the old one fails with an X error.
send_keys() {
  local caption=$1 try
  shift
  for try in $(seq 10); do
    wait_window "$caption" || return 1
    xdotool "$1" --window "$found" "${@:2}" 2>/dev/null && return 0
    sleep 0.3
  done
  return 1
}

pid="" id="" cx=0 cy=0
# Starts the editor in folder $1 with the remaining arguments and waits for its window.
start_editor() {
  local folder=$1
  shift
  (cd "$folder" && exec "$WINE" "$work/program/NimbrelEditor.exe" "$@" </dev/null >/dev/null 2>&1) &
  pid=$!
  wait_window '^Nimbrel Editor - ' || { fail "no window with a layout open within 30 s ($*)"; return 1; }
  id=$found
  # The client area is 787 x 572; the frame adds the rest.
  eval "$(xdotool getwindowgeometry --shell "$id")"
  local border=$(((WIDTH - 787) / 2))
  cx=$((X + border))
  cy=$((Y + HEIGHT - 572 - border))
  xdotool mousemove 0 0  # no hint over the preview
}
stop_editor() {
  "$WINE" taskkill /im NimbrelEditor.exe >/dev/null 2>&1 || true
  timeout 20 tail --pid="$pid" -f /dev/null || kill "$pid" 2>/dev/null || true
}
# The preview's top left 300 x 400 pixels once they have stopped changing.
preview() {
  local before="" now deadline=$((SECONDS + 10))
  while [ $SECONDS -lt $deadline ]; do
    import -window root -crop "300x400+$((cx + 462))+$((cy + 26))" -depth 8 "$1" 2>/dev/null
    now=$(md5sum <"$1")
    [ "$now" = "$before" ] && return 0
    before=$now
    sleep 0.3
  done
}
echo "== the skin of a layout named by its full path, as the reference"
if start_editor "$work" "$layout"; then
  preview "$work/full.png"
  stop_editor
fi

echo "== the same layout named relative to the folder the program starts in"
if start_editor "$work/A/_skin" a.cfg; then
  name=$(xdotool getwindowname "$id")
  [ "$name" = "Nimbrel Editor - $layout" ] || fail "the caption is \"$name\", not the layout's full path"
  preview "$work/relative.png"
  differ=$(compare -metric AE "$work/full.png" "$work/relative.png" null: 2>&1) || true
  [ "$differ" = 0 ] || fail "$differ preview pixels differ from the layout opened by its full path"

  echo "== a change, Open, a browse into another skin's folder and Yes to saving"
  before=$(md5sum <"$work/A/_skin/a.cfg")
  xdotool mousemove $((cx + 427)) $((cy + 29)) click 1 mousemove 0 0  # the height's up arrow
  sleep 0.5
  xdotool mousemove $((cx + 462 + 34)) $((cy + 11)) click 1  # tbOpen
  if ! send_keys '^Open$' type '..\..\B\_skin' || ! send_keys '^Open$' key Return; then
    fail "no open dialog"
  else
    sleep 1
    send_keys '^Open$' type 'b.cfg' && send_keys '^Open$' key Return || fail "the open dialog went on browsing"
    # Yes to the question, until the other layout is open.
    opened="" asked=""
    deadline=$((SECONDS + 30))
    while [ -z "$opened" ] && [ $SECONDS -lt $deadline ]; do
      xdotool search --onlyvisible --name "^Nimbrel Editor - .*b\\.cfg\$" >/dev/null 2>&1 && opened=1 && break
      question=$(xdotool search --onlyvisible --name '^Nimbrel Editor$' 2>/dev/null | head -1) || true
      [ -n "$question" ] && asked=1 && { xdotool key --window "$question" Return 2>/dev/null || true; }
      sleep 0.5
    done
    [ -n "$asked" ] || fail "no question about the unsaved change"
    [ -n "$opened" ] || fail "b.cfg did not open"
  fi
  [ -e "$work/B/_skin/a.cfg" ] && fail "Yes wrote the change into B\\_skin\\a.cfg, another skin's folder"
  [ "$(md5sum <"$work/A/_skin/a.cfg")" != "$before" ] || fail "Yes left A\\_skin\\a.cfg as it was"
  iconv -f UTF-16 -t UTF-8 "$work/A/_skin/a.cfg" 2>/dev/null | grep -q '"Height":53' ||
    fail "A\\_skin\\a.cfg does not hold the height set"
  stop_editor
fi

if [ $failures = 0 ]; then echo "relative layout: all checks passed"; else echo "relative layout: $failures failures"; fi
[ $failures = 0 ]
