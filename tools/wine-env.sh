# Sourced by the scripts that run Windows programs: a private Wine prefix, one Xvfb
# display for the whole run and a persistent wineserver.
#   wine_env_start PREFIX win32|win64   then run "$WINE" prog.exe ...   then wine_env_stop
# Some hosts cannot execute 32-bit Linux code at all (no IA-32 emulation in the kernel);
# there only 64-bit Wine runs, so the tests run on the 64-bit build of the same code.

# True when this host can run 32-bit Wine: the kernel itself executes 32-bit programs
# (a user-mode emulator registered for them does not count: Wine cannot map its memory
# layout there).
wine_can_run_win32() {
  [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && return 1
  [ -x /usr/lib/wine/wineserver32 ] && /usr/lib/wine/wineserver32 --version >/dev/null 2>&1
}

wine_env_start() {
  export WINEPREFIX="$1"
  local arch="$2"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH="$arch"
  if [ "$arch" = win32 ]; then
    WINE=/usr/lib/wine/wine
    WINESERVER=/usr/lib/wine/wineserver32
  else
    WINE=/usr/lib/wine/wine64
    WINESERVER=/usr/lib/wine/wineserver64
  fi
  export WINE WINESERVER WINELOADER="$WINE"

  if [ ! -f "$WINEPREFIX/.nimbrel-ready-2" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    "$WINE" wineboot -i >/dev/null 2>&1 </dev/null || true
    "$WINESERVER" -w
    # A new prefix does not see Wine's own fonts; GDI+ then draws no text. The .fon
    # files stay out: they break Cyrillic in the default GUI font.
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    # Without a window manager every top-level destruction waits 2 s unless unmanaged.
    "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 </dev/null
    # A program that crashes ends at once with exit code 5: no debugger, no crash box that
    # waits for a click while its test waits for its limit.
    local aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
    "$WINE" reg add "$aedebug" /v Debugger /t REG_SZ /d '' /f >/dev/null 2>&1 </dev/null
    "$WINE" reg add "$aedebug" /v Auto /t REG_SZ /d 1 /f >/dev/null 2>&1 </dev/null
    "$WINESERVER" -w
    touch "$WINEPREFIX/.nimbrel-ready-2"
  fi

  if [ -z "${NIMBREL_KEEP_DISPLAY:-}" ]; then
    local n
    for n in $(seq 90 120); do
      [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
    done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    WINE_ENV_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  fi

  # A persistent server for the prefix, or the one that already serves it: then
  # wineserver -p exits with 2 and that server stays, and stays its owner's to stop.
  local status=0
  "$WINESERVER" -p || status=$?
  case $status in
    0) WINE_ENV_OWN_SERVER=1 ;;
    2) WINE_ENV_OWN_SERVER="" ;;
    *) echo "wine_env_start: $WINESERVER -p failed with status $status" >&2; return "$status" ;;
  esac
  "$WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
}

wine_env_stop() {
  if [ -n "${WINE_ENV_OWN_SERVER:-}" ]; then
    "$WINESERVER" -k 2>/dev/null || true
    WINE_ENV_OWN_SERVER=""
  fi
  if [ -n "${WINE_ENV_XVFB_PID:-}" ]; then
    kill "$WINE_ENV_XVFB_PID" 2>/dev/null || true
    wait "$WINE_ENV_XVFB_PID" 2>/dev/null || true
    WINE_ENV_XVFB_PID=""
  fi
}
