#!/usr/bin/env bash
# Installs what is missing, builds the two programs, builds the sample skin with
# OrvaneSkinBuilder and opens it in NimbrelEditor, then shows the builder's window.
# With an X display the programs open there and the script waits until they close;
# without one they run on a private Xvfb display until each has shown and painted its
# window, and a screenshot of each is left in build/screenshots/.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

tools/install-deps.sh
. tools/wine-env.sh
. tools/window-screenshot.sh
if wine_can_run_win32; then arch=win32; else arch=win64; fi
# Only what runs here: the programs of the build that runs and the sample skin around them.
TARGETS=sample_skin ./build.sh $arch

interactive=""
[ -n "${DISPLAY:-}" ] && interactive=1 && export NIMBREL_KEEP_DISPLAY=1
trap wine_env_stop EXIT
wine_env_start "$root/build/$arch/wineprefix" $arch

# Both programs run from the sample skin's folder (assembled by the build): the builder
# first writes the skin's picture modules from Files\, then the editor opens its layout
# _skin\extended.cfg, and the builder's window is shown last.
skin="build/$arch/sample-skin"
tools/build-sample-skin.sh $arch
programs="$skin/NimbrelEditor.exe $skin/OrvaneSkinBuilder.exe"
mkdir -p build/screenshots
for p in $programs; do
  name=$(basename "$p" .exe)
  args=()
  caption="Orvane Skin Builder"
  [ "$name" = NimbrelEditor ] && args=('_skin\extended.cfg') && caption="Nimbrel Editor"
  dir=$(dirname "$p")
  if [ -n "$interactive" ]; then
    echo "starting $p (close its window to go on)"
    (cd "$dir" && "$WINE" "./$name.exe" "${args[@]}") || true
  else
    (cd "$dir" && exec "$WINE" "./$name.exe" "${args[@]}") &
    pid=$!
    shot=0
    screenshot_when_painted "$caption" "build/screenshots/$name.png" 60 || shot=$?
    "$WINE" taskkill /im "$name.exe" >/dev/null 2>&1 || true
    timeout 10 tail --pid=$pid -f /dev/null || kill $pid 2>/dev/null || true
    [ $shot -eq 0 ] || exit 1
    echo "ran $p; screenshot: build/screenshots/$name.png"
  fi
done
