#!/usr/bin/env bash
# Builds the sample skin with OrvaneSkinBuilder from the command line:
#   tools/build-sample-skin.sh ARCH [FOLDER]     ARCH: win32 | win64
# Copies the program and samples/skin/Files into FOLDER (default build/ARCH/sample-skin)
# and runs the build there, so FOLDER/_skin holds the skin's picture modules beside the
# other files of samples/skin/_skin. The caller has started the Wine environment of
# tools/wine-env.sh (wine_env_start).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:?usage: build-sample-skin.sh win32|win64 [folder]}
folder=${2:-$root/build/$arch/sample-skin}
program=$root/build/$arch/builder/OrvaneSkinBuilder.exe
[ -f "$program" ] || { echo "no $program: build $arch first" >&2; exit 1; }
[ -n "${WINE:-}" ] || { echo "start the Wine environment first (tools/wine-env.sh)" >&2; exit 1; }

rm -rf "$folder/Files"
mkdir -p "$folder/_skin"
cp "$program" "$folder/"
cp -r "$root/samples/skin/Files" "$folder/Files"
# The skin's other files (colours, layout) go beside the modules the build writes.
if [ -d "$root/samples/skin/_skin" ]; then cp -r "$root/samples/skin/_skin/." "$folder/_skin/"; fi
# Any first argument starts the command-line build; the program ends without a window.
timeout 120 "$WINE" "$folder/OrvaneSkinBuilder.exe" /build </dev/null
status=$?
for f in "$folder/_skin/"*.dll; do
  [ -e "$f" ] && echo "built $f"
done
exit $status
