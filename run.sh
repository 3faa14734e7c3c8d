#!/usr/bin/env bash
# Installs what is missing, builds both builds and starts the programs under Wine.
# With an X display the programs open there and the script waits until they close;
# without one they run on a private Xvfb display for a few seconds, and a screenshot
# of each is left in build/screenshots/.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

tools/install-deps.sh
. tools/wine-env.sh
if wine_can_run_win32; then arch=win32; else arch=win64; fi
builds=(native win32)
[ $arch = win64 ] && builds+=(win64)
./build.sh "${builds[@]}"

interactive=""
[ -n "${DISPLAY:-}" ] && interactive=1 && export NIMBREL_KEEP_DISPLAY=1
trap wine_env_stop EXIT
wine_env_start "$root/build/$arch/wineprefix" $arch

# The editor runs from the sample skin's folder (built by samples/CMakeLists.txt) and
# opens its layout; the builder runs where it was built.
programs=$(find "build/$arch" -maxdepth 2 \( -path "build/$arch/sample-skin/NimbrelEditor.exe" \
             -o -name OrvaneSkinBuilder.exe \) | sort)
[ -n "$programs" ] || programs=$(find "build/$arch" -maxdepth 2 -name NimbrelEditor.exe | sort)
if [ -z "$programs" ]; then
  echo "Built build/native and build/win32; no program is built yet."
  exit 0
fi
mkdir -p build/screenshots
for p in $programs; do
  name=$(basename "$p" .exe)
  args=()
  [ "$p" = "build/$arch/sample-skin/NimbrelEditor.exe" ] && args=('_skin\extended.cfg')
  dir=$(dirname "$p")
  if [ -n "$interactive" ]; then
    echo "starting $p (close its window to go on)"
    (cd "$dir" && "$WINE" "./$name.exe" "${args[@]}") || true
  else
    (cd "$dir" && exec "$WINE" "./$name.exe" "${args[@]}") &
    pid=$!
    sleep 5
    import -window root "build/screenshots/$name.png" || true
    "$WINE" taskkill /im "$name.exe" >/dev/null 2>&1 || true
    timeout 10 tail --pid=$pid -f /dev/null || kill $pid 2>/dev/null || true
    echo "ran $p; screenshot: build/screenshots/$name.png"
  fi
done
