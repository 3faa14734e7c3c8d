# Sourced by the scripts that photograph a program's window on the X display:
#   screenshot_when_painted CAPTION FILE [LIMIT]
# waits until a window whose caption begins with CAPTION is shown and painted (the middle
# of its picture, away from the frame and title bar the system draws first, is no longer
# all black, and the picture has stopped changing), polling for at most LIMIT
# seconds (default 60), then writes a screenshot of the whole screen to FILE. Without
# such a window within the limit it says so on one line and returns 1. Needs xdotool and
# ImageMagick's import.
screenshot_when_painted() {
  local caption=$1 file=$2 limit=${3:-60}
  local deadline=$((SECONDS + limit)) window previous="" picture shot
  shot=$(mktemp)
  while [ $SECONDS -lt $deadline ]; do
    picture=""
    window=$(xdotool search --onlyvisible --name "^$caption" 2>/dev/null | head -1 || true)
    if [ -n "$window" ] &&
       import -window "$window" miff:- 2>/dev/null |
         convert - -gravity center -crop 50%x50%+0+0 +repage -depth 8 gray:"$shot" 2>/dev/null &&
       [ "$(tr -d '\000' <"$shot" | wc -c)" -gt 0 ]; then
      picture=$(md5sum <"$shot")
    fi
    if [ -n "$picture" ] && [ "$picture" = "$previous" ]; then
      rm -f "$shot"
      import -window root "$file"
      return 0
    fi
    previous=$picture
    sleep 0.5
  done
  rm -f "$shot"
  echo "no window \"$caption\" was shown and painted within $limit s" >&2
  return 1
}
