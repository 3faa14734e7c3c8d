#!/usr/bin/env bash
# End-to-end check of OrvaneSkinBuilder under Wine on a skin this project did not make:
# pictures and icons drawn by ImageMagick, scripts written here by hand in three
# encodings. The caller has started the Wine environment (tools/wine-env.sh).
#   tests/builder/foreign_skin.sh BUILD_DIR [--window]
# --window also opens the window without arguments, presses Build with xdotool and
# leaves a screenshot in BUILD_DIR/foreign-skin/window.png.
set -euo pipefail
build=$(cd "${1:?usage: foreign_skin.sh BUILD_DIR [--window]}" && pwd)
window=${2:-}
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$build/foreign-skin
program=$build/builder/OrvaneSkinBuilder.exe
check=$build/tests/builder/skin_check.exe
template=$root/resources/template/template.dll
command -v convert >/dev/null || { echo "SKIPPED: ImageMagick is missing"; exit 0; }
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

make_skin() {
  rm -rf "$work/skin"
  mkdir -p "$work/skin/Files/pics" "$work/skin/Files/status"
  local f=$work/skin/Files
  convert -size 48x32 gradient:navy-gold "$f/pics/back.png"
  convert -size 16x16 xc:none -fill crimson -draw "circle 8,8 8,2" "$f/pics/event.png"
  convert -size 20x20 plasma:fractal -seed 7 "$f/pics/avatar frame.png" 2>/dev/null ||
    convert -size 20x20 xc:teal "$f/pics/avatar frame.png"
  convert -size 12x12 pattern:checkerboard "$f/fallback.png"
  convert -size 64x8 gradient:white-black "$f/unused.png"
  for s in online away; do
    convert -size 32x32 xc:none -fill "$([ $s = online ] && echo green || echo orange)" \
      -draw "circle 16,16 16,3" -define icon:auto-resize=32,16 "$f/status/$s.ico"
  done
  # graph.rc: UTF-16LE with its mark, Windows line ends, a definition, a comment.
  printf '%s\r\n' \
    '// Graph pictures of a skin made by hand' \
    '#define PIC_BACK 125' \
    'STRINGTABLE' \
    'BEGIN' \
    '  IDS_SIGNATURE "BXW"' \
    '  IDS_AUTHOR    "hand-made skin"' \
    'END' \
    'PIC_BACK   RCDATA "pics\back.png"' \
    '86         RCDATA fallback.png' \
    '0x10       RCDATA "pics\event.png"   // sixteen' \
    '17         RCDATA "pics\avatar frame.png"' \
    'NOT_THERE  RCDATA "pics\missing.png"' |
    iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$f/graph.rc"
  # icq.rc: plain ANSI text with LF line ends.
  printf '%s\n' '#define ICQ_ONLINE 100' 'ICQ_ONLINE ICON "status\online.ico"' 'ICQ_AWAY ICON "status\\away.ico"' >"$f/icq.rc"
  # jabber.rc: UTF-8 with its mark.
  printf '\xef\xbb\xbf%s\n' '200 RCDATA "pics\event.png"' >"$f/jabber.rc"
  cp "$program" "$work/skin/"
}

run_builder() {  # args...; the exit code must be 0
  local code=0
  timeout 120 "$WINE" "$work/skin/OrvaneSkinBuilder.exe" "$@" </dev/null >/dev/null 2>&1 || code=$?
  [ $code = 0 ] || fail "OrvaneSkinBuilder.exe $* exited with $code"
}

w() { "$WINE" winepath -w "$1" 2>/dev/null; }

check_built() {
  local s=$work/skin _f
  _f() { w "$s/Files/$1"; }
  "$WINE" "$check" "$(w "$s/_skin/graph.dll")" string1=BXW "RCDATA:125=$(_f pics/back.png)" \
    "RCDATA:86=$(_f fallback.png)" "RCDATA:16=$(_f pics/event.png)" "RCDATA:17=$(_f 'pics/avatar frame.png')" ||
    fail "graph.dll"
  "$WINE" "$check" "$(w "$s/_skin/icq_pics.dll")" "ICON:100=$(_f status/online.ico)" \
    "ICON:ICQ_AWAY=$(_f status/away.ico)" || fail "icq_pics.dll"
  "$WINE" "$check" "$(w "$s/_skin/jabber_pics.dll")" "RCDATA:200=$(_f pics/event.png)" || fail "jabber_pics.dll"
  for d in mra irc ximss sip social; do
    [ ! -e "$s/_skin/${d}_pics.dll" ] || fail "${d}_pics.dll written without a script"
  done
}

make_skin
echo "== command-line build"
run_builder /build
check_built

echo "== /Used builds like any other argument"
rm -rf "$work/skin/_skin"
run_builder /Used
check_built
[ -d "$work/skin/UsedFiles" ] && fail "/Used made UsedFiles"

echo "== /used moves exactly the used files"
run_builder /used
(cd "$work/skin/Files" && find . -type f | sort) >"$work/left.txt"
(cd "$work/skin/UsedFiles" && find . -type f | sort) >"$work/moved.txt"
printf '%s\n' ./unused.png >"$work/left.expected"
printf '%s\n' ./fallback.png ./graph.rc ./icq.rc ./jabber.rc "./pics/avatar frame.png" ./pics/back.png \
  ./pics/event.png ./status/away.ico ./status/online.ico | sort >"$work/moved.expected"
diff "$work/left.expected" "$work/left.txt" || fail "Files after /used"
diff "$work/moved.expected" "$work/moved.txt" || fail "UsedFiles after /used"
for d in graph icq_pics jabber_pics; do
  cmp -s "$template" "$work/skin/_skin/$d.dll" || fail "$d.dll after /used is no template copy"
done

echo "== a program folder whose path is longer than 260 characters"
make_skin
deep=$work/long/$(printf 'd%.0s' {1..60})/$(printf 'e%.0s' {1..60})/$(printf 'f%.0s' {1..60})/$(printf 'g%.0s' {1..60})
rm -rf "$work/long"
mkdir -p "$deep"
mv "$work/skin" "$deep/skin"
code=0
timeout 120 "$WINE" "$deep/skin/OrvaneSkinBuilder.exe" /build </dev/null >/dev/null 2>&1 || code=$?
[ $code = 0 ] || fail "the build in a long path exited with $code"
# The loader under Wine takes no path that long: check the modules from a short one.
mv "$deep/skin" "$work/skin"
check_built

if [ "$window" = --window ] && { [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; }; then
  echo "window check skipped: no display or no xdotool"
elif [ "$window" = --window ]; then
  echo "== the window and its Build button"
  make_skin
  "$WINE" "$work/skin/OrvaneSkinBuilder.exe" </dev/null >/dev/null 2>&1 &
  pid=$!
  # Nothing may be built before Build is pressed. The window is made only once its
  # creation handler has run, where a start with arguments builds; once it shows, a
  # click in its log is handled only after every message the window has posted itself,
  # so when that click shows on the screen the window has done all it does unasked.
  id=""
  deadline=$((SECONDS + 10))
  while [ -z "$id" ] && [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name '^Orvane Skin Builder$' 2>/dev/null | head -1) || true
    [ -n "$id" ] || sleep 0.1
  done
  if [ -z "$id" ]; then
    fail "the window did not show within 10 s"
  else
    xdotool windowraise "$id" 2>/dev/null || true
    eval "$(xdotool getwindowgeometry --shell "$id")"
    # The log lies at 12,12 (529 x 343) and the Build button at 465,365 (75 x 25) in the
    # 552 x 398 client area; the frame's width is what the outer size adds.
    border=$(((WIDTH - 552) / 2))
    caption=$((HEIGHT - 398 - border))
    picture() { import -window "$id" rgb:- 2>/dev/null | md5sum; }
    # The click must change a picture that had stopped changing (painted, or busy).
    before=$(picture)
    deadline=$((SECONDS + 10))
    while [ $SECONDS -lt $deadline ]; do
      sleep 0.2
      now=$(picture)
      [ "$now" = "$before" ] && break
      before=$now
    done
    xdotool mousemove $((X + border + 12 + 200)) $((Y + caption + 12 + 100)) click 1
    answered=""
    deadline=$((SECONDS + 10))
    while [ $SECONDS -lt $deadline ]; do
      [ "$(picture)" != "$before" ] && answered=1 && break
      sleep 0.1
    done
    [ -n "$answered" ] || fail "the window did not answer a click in its log within 10 s"
    [ -e "$work/skin/_skin" ] && fail "the window built before Build was pressed"
    xdotool mousemove $((X + border + 465 + 37)) $((Y + caption + 365 + 12)) click 1
    # The build's last step renames the finished jabber_pics.dll into place over the
    # template copy it wrote first: once the file is neither that copy nor part of it,
    # the build is done.
    module=$work/skin/_skin/jabber_pics.dll
    template_size=$(stat -c %s "$template")
    done_in_time=""
    deadline=$((SECONDS + 30))
    while [ $SECONDS -lt $deadline ]; do
      if [ -f "$module" ] && [ "$(stat -c %s "$module")" -ge "$template_size" ] &&
        ! cmp -s "$template" "$module"; then
        done_in_time=1
        break
      fi
      sleep 0.1
    done
    [ -n "$done_in_time" ] || fail "the build did not end within 30 s of the click"
    import -window root "$work/window.png" || true
    check_built
    "$WINE" taskkill /im OrvaneSkinBuilder.exe >/dev/null 2>&1 || true
  fi
  timeout 10 tail --pid=$pid -f /dev/null || kill $pid 2>/dev/null || true
fi

if [ $failures = 0 ]; then echo "foreign skin: all checks passed"; else echo "foreign skin: $failures failures"; fi
[ $failures = 0 ]
