#!/usr/bin/env bash
# Installs what is missing, builds both builds and starts the programs under Wine.
# Uses the current X display when there is one, else a private Xvfb display.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

tools/install-deps.sh
. tools/wine-env.sh
if wine_can_run_win32; then arch=win32; else arch=win64; fi
builds=(native win32)
[ $arch = win64 ] && builds+=(win64)
./build.sh "${builds[@]}"

[ -n "${DISPLAY:-}" ] && export NIMBREL_KEEP_DISPLAY=1
trap wine_env_stop EXIT
wine_env_start "$root/build/$arch/wineprefix" $arch

programs=$(find "build/$arch" -maxdepth 2 \( -name NimbrelEditor.exe -o -name OrvaneSkinBuilder.exe \) | sort)
if [ -z "$programs" ]; then
  echo "Built build/native and build/win32; no program is built yet."
  exit 0
fi
for p in $programs; do
  echo "starting $p (close its window to go on)"
  "$WINE" "$p" || true
done
