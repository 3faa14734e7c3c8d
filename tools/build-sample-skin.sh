#!/usr/bin/env bash
# Builds the sample skin's picture modules with OrvaneSkinBuilder from the command line:
#   tools/build-sample-skin.sh ARCH     ARCH: win32 | win64
# The build assembles build/ARCH/sample-skin (both programs, Files\ and _skin\); this
# runs the builder there, so _skin\ gets graph.dll and the protocols' modules beside the
# colour file and the layout. The caller has started the Wine environment of
# tools/wine-env.sh (wine_env_start).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:?usage: build-sample-skin.sh win32|win64}
folder=$root/build/$arch/sample-skin
[ -f "$folder/OrvaneSkinBuilder.exe" ] || { echo "no $folder/OrvaneSkinBuilder.exe: build $arch first" >&2; exit 1; }
[ -n "${WINE:-}" ] || { echo "start the Wine environment first (tools/wine-env.sh)" >&2; exit 1; }

# Any first argument starts the command-line build; the program ends without a window.
(cd "$folder" && timeout 120 "$WINE" ./OrvaneSkinBuilder.exe /build </dev/null)
for f in "$folder/_skin/"*.dll; do
  [ -e "$f" ] && echo "built $f"
done
