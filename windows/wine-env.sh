# Sourced (bash): sets up the Wine prefix that runs the cross-built Windows programs, and a warm wineserver.
#
# Interface:
#   source windows/wine-env.sh        # status non-zero (with a message) when Wine cannot be set up
#   fenx_wine_run PROGRAM.exe [ARGS]  # runs it under Wine; its exit status, or 1 when Wine reports an
#                                     # "Unhandled exception" (a crash) although the status is 0
#   fenx_wine_stop                    # ends this prefix's wineserver and all its Wine processes
# windows/wine-run.sh PROGRAM.exe [ARGS] does the same as one command (the CMake toolchain file uses it as
# the emulator that runs the tests).
# Exports: WINEPREFIX, WINEARCH=win64, WINEDEBUG (-all unless set), WINEDLLOVERRIDES (no Mono, Gecko or
# menu entries).
# Environment read:
#   FENX_WINDOWS_CACHE       cache folder, as for windows/setup-deps.sh; the prefix is its wine-prefix/
#   FENX_WINESERVER_LINGER   seconds the wineserver and Wine's desktop stay up when idle (default 1800)
#   DISPLAY                  programs that open windows need it: start Xvfb and set DISPLAY before
#                            sourcing, so that Wine's desktop is started with a display (once it is, the
#                            programs may use any display).
# The prefix is made once per cache (about 15 s, 700 MB): Mono and Gecko are not installed, the X11 driver
# runs unmanaged (no 2 s wait on each window close without a window manager), the crash dialog is off (a
# crash would hang on it), the fonts of fonts-wine are copied in and wine-keepalive.c is compiled into it.
# A persistent wineserver, a warm-up run and a desktop kept alive come first, so that Wine's helper
# processes are never started by a program under test and never hold its output pipes (ctest waits on them).

fenx_wine_log() { printf 'wine-env: %s\n' "$*" >&2; }

fenx_wine_setup() {
    local cache="${FENX_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fenx/windows-deps}"
    local tool
    for tool in wine wineboot wineserver flock; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            fenx_wine_log "ERROR: '$tool' not found; run windows/setup-deps.sh first"
            return 1
        fi
    done
    mkdir -p "$cache" || { fenx_wine_log "ERROR: cannot create $cache"; return 1; }
    cache=$(cd "$cache" && pwd -P)

    export WINEPREFIX="$cache/wine-prefix"
    export WINEARCH=win64
    # A WINEDEBUG set by the caller (such as -all,err+module to name a missing DLL) is kept.
    export WINEDEBUG="${WINEDEBUG:--all}"
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

    # One shell at a time creates the prefix or starts the server. Wine's processes outlive the lock, so
    # none of them may inherit its descriptor (8>&- below).
    (
        flock 8
        if [ ! -f "$WINEPREFIX/.fenx-ready" ]; then
            fenx_wine_create_prefix || exit 1
        fi
        fenx_wine_start_server || exit 1
    ) 8>"$cache/.wine-lock"
}

fenx_wine_create_prefix() {
    local t0=$SECONDS fonts_dir
    fenx_wine_log "creating the Wine prefix $WINEPREFIX (about 15 s)"
    wineserver -k >/dev/null 2>&1
    rm -rf "$WINEPREFIX"
    if ! wineboot -i </dev/null >"$WINEPREFIX.log" 2>&1 8>&- || ! wineserver -w; then
        cat "$WINEPREFIX.log" >&2
        fenx_wine_log "ERROR: wineboot could not create $WINEPREFIX"
        return 1
    fi
    cat >"$WINEPREFIX/drive_c/fenx-settings.reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
EOF
    if ! wine regedit /S 'C:\fenx-settings.reg' </dev/null >>"$WINEPREFIX.log" 2>&1 8>&-; then
        cat "$WINEPREFIX.log" >&2
        fenx_wine_log "ERROR: could not write the Wine registry settings"
        return 1
    fi
    fonts_dir="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts_dir"
    cp /usr/share/wine/fonts/*.ttf "$fonts_dir/" 2>/dev/null \
        || fenx_wine_log "warning: no fonts-wine .ttf files in /usr/share/wine/fonts"
    # The registry reaches the disk when the server ends.
    wineserver -w
    if ! grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" \
            || ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg"; then
        fenx_wine_log "ERROR: the Wine registry settings did not reach $WINEPREFIX/user.reg"
        return 1
    fi
    fenx_wine_build_keepalive || return 1
    touch "$WINEPREFIX/.fenx-ready"
    fenx_wine_log "Wine prefix ready ($((SECONDS - t0)) s)"
}

fenx_wine_keepalive_exe() { printf '%s' "$WINEPREFIX/drive_c/fenx/wine-keepalive.exe"; }

fenx_wine_build_keepalive() {
    local src exe
    src="$(dirname "${BASH_SOURCE[0]}")/wine-keepalive.c"
    exe=$(fenx_wine_keepalive_exe)
    mkdir -p "$(dirname "$exe")"
    if ! x86_64-w64-mingw32-gcc-posix -O2 -mwindows -static -o "$exe" "$src" >>"$WINEPREFIX.log" 2>&1; then
        tail -n 20 "$WINEPREFIX.log" >&2
        fenx_wine_log "ERROR: could not compile $src (is g++-mingw-w64-x86-64-posix installed?)"
        return 1
    fi
}

fenx_wine_keepalive_running() {
    local pid
    pid=$(cat "$WINEPREFIX/.fenx-keepalive.pid" 2>/dev/null) || return 1
    [ -n "$pid" ] && grep -q 'wine-keepalive' "/proc/$pid/cmdline" 2>/dev/null
}

# The display and the identity of its X server (its socket's inode and time), or nothing when no X
# server listens there: a new Xvfb on the same display number is another server.
fenx_wine_display_identity() {
    local socket
    [[ "$1" =~ ^:([0-9]+) ]] || { printf '%s' "$1"; return; }
    socket="/tmp/.X11-unix/X${BASH_REMATCH[1]}"
    [ -S "$socket" ] && printf '%s %s' "$1" "$(stat -c '%i %Y' "$socket")"
}

fenx_wine_start_server() {
    local linger="${FENX_WINESERVER_LINGER:-1800}" rc started_on
    # A desktop whose X server has gone (an Xvfb of an earlier run, ended while the server lingered,
    # even if a new one took its display number) cannot open windows any more: end that server, so
    # that a new desktop starts on this display.
    started_on=$(cat "$WINEPREFIX/.fenx-keepalive.display" 2>/dev/null)
    if fenx_wine_keepalive_running && [ -n "$started_on" ] \
            && [ "$(fenx_wine_display_identity "${started_on%% *}")" != "$started_on" ]; then
        fenx_wine_log "the Wine desktop's display is gone; restarting the server"
        wineserver -k >/dev/null 2>&1
        wineserver -w >/dev/null 2>&1
        rm -f "$WINEPREFIX/.fenx-keepalive.pid"
    fi
    # Detached from the caller's pipes; exits with 2 when this prefix's server is already running.
    wineserver "-p$linger" </dev/null >/dev/null 2>&1 8>&-
    rc=$?
    if [ "$rc" -ne 0 ] && [ "$rc" -ne 2 ]; then
        fenx_wine_log "ERROR: wineserver did not start (status $rc)"
        return 1
    fi
    if [ "$rc" -eq 0 ]; then
        rm -f "$WINEPREFIX/.fenx-keepalive.pid"
        # Warm-up: starts services.exe and the other helpers with none of our pipes open.
        if ! wine cmd /c exit 0 </dev/null >/dev/null 2>&1 8>&-; then
            fenx_wine_log "ERROR: the warm-up run under Wine failed (see: WINEDEBUG=err+all wine cmd /c exit)"
            return 1
        fi
    fi
    # The desktop needs a display (a desktop started without one cannot open windows at all, while one
    # started on some display serves programs on any display); console programs do not need it.
    [ -n "${DISPLAY:-}" ] || return 0
    fenx_wine_keepalive_running && return 0
    if [ -z "$(fenx_wine_display_identity "$DISPLAY")" ]; then
        fenx_wine_log "warning: no X server on DISPLAY=$DISPLAY; programs that open windows will fail"
    fi
    [ -f "$(fenx_wine_keepalive_exe)" ] || fenx_wine_build_keepalive || return 1
    (
        setsid wine "$(fenx_wine_keepalive_exe)" "$linger" </dev/null >/dev/null 2>&1 8>&- &
        echo $! >"$WINEPREFIX/.fenx-keepalive.pid"
    )
    fenx_wine_display_identity "$DISPLAY" >"$WINEPREFIX/.fenx-keepalive.display"
    # Returns once the desktop exists.
    if ! wine rundll32.exe </dev/null >/dev/null 2>&1 8>&-; then
        fenx_wine_log "ERROR: Wine could not start its desktop on DISPLAY=$DISPLAY"
        return 1
    fi
}

# One run of PROGRAM under Wine into DIR: its streams pass through and are kept in DIR/out and
# DIR/err, its exit status in DIR/status. The crashing thread reports "wine: Unhandled ..." on stderr,
# Wine's debugger "Unhandled exception: ..." on stdout, and the exit status may still be 0.
fenx_wine_run_once() {  # DIR PROGRAM [ARGS]
    local dir=$1; shift
    { wine "$@" 2>&1 1>&3 3>&- | tee "$dir/err" >&2; echo "${PIPESTATUS[0]}" >"$dir/status"; } 3>&1 \
        | tee "$dir/out"
}

fenx_wine_run() {
    if [ $# -lt 1 ]; then
        fenx_wine_log "usage: fenx_wine_run PROGRAM.exe [ARGS...]"
        return 2
    fi
    local dir status
    dir=$(mktemp -d "${TMPDIR:-/tmp}/fenx-wine-run.XXXXXX") || return 1
    fenx_wine_run_once "$dir" "$@"
    status=$(cat "$dir/status" 2>/dev/null)
    [ -n "$status" ] || status=1
    # Seen about once in 20 runs of the whole suite on a loaded machine, shortly after the server
    # started, Wine ends a program with status 1 while neither stream holds a byte, although a test
    # program always prints before it can fail (the test that was hit changes from run to run). Such
    # a run is tried once more; a program that really fails without a word fails the same way again.
    if [ "$status" -ne 0 ] && [ ! -s "$dir/out" ] && [ ! -s "$dir/err" ]; then
        fenx_wine_log "$1 ended with status $status before printing anything; starting it once more"
        fenx_wine_run_once "$dir" "$@"
        status=$(cat "$dir/status" 2>/dev/null)
        [ -n "$status" ] || status=1
    fi
    if grep -q -e '^wine: Unhandled ' -e '^Unhandled exception' "$dir/err" "$dir/out"; then
        fenx_wine_log "$1 crashed under Wine (Unhandled exception; exit status $status)"
        [ "$status" -ne 0 ] || status=1
    elif [ "$status" -eq 53 ] && [ ! -s "$dir/err" ]; then
        fenx_wine_log "$1 exited with 53: a DLL is probably missing (see WINEDEBUG=-all,err+module)"
    fi
    rm -rf "$dir"
    return "$status"
}

fenx_wine_stop() {
    [ -n "${WINEPREFIX:-}" ] || return 0
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    rm -f "$WINEPREFIX/.fenx-keepalive.pid" "$WINEPREFIX/.fenx-keepalive.display"
}

fenx_wine_setup
