#!/usr/bin/env bash
# The viewer writes nothing: fenxview runs on a level in a read-only folder under strace, is driven
# through its keys (scrolling, zoom, object numbers, the letter check and its message box), and ends
# with ESC; then on a FIFO, which opens the open-file dialog, in a plain environment (below). Every open the process and its threads made is checked: none may ask for writing
# (O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, creat).
#
#   viewer_writes_nothing.sh FENXVIEW FENXTOOL
#
# It starts a display of its own (Xvfb) rather than using DISPLAY, so that the keys it sends and the
# focus it moves reach no other test's windows when ctest runs tests in parallel. Needs strace,
# xdotool and Xvfb; exits 77 (skipped) when one is missing. As root the read-only folder does not
# stop writes by itself (root ignores the permission bits), which is why the system calls are the
# proof and not the folder's contents.
#
# Opens for writing that the viewer does not make itself are named here and allowed, each for a
# reason: the GPU device nodes under /dev/dri, which Mesa opens read-write to talk to the driver
# (no file is written), and /dev/null and /dev/tty, which are not files. The user's home, cache,
# config and data folders are fresh and empty for the run, and must stay so: Mesa's shader cache,
# which it would keep in the cache folder, is the one the viewer turns off for itself.
set -euo pipefail

FENXVIEW=$1
FENXTOOL=$2
for tool in strace xdotool Xvfb; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

WORK=$(mktemp -d)
XVFB_PID=
VIEWER_PID=
cleanup() {
  [ -n "$VIEWER_PID" ] && kill "$VIEWER_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  chmod -R u+w "$WORK" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

unset DISPLAY
read -r DISPLAY XVFB_PID < <("$(dirname "$0")/../start_xvfb.sh") || true
[ -n "${DISPLAY:-}" ] || { echo "cannot start Xvfb"; exit 1; }
export DISPLAY
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 LIBGL_ALWAYS_SOFTWARE=1
unset MESA_SHADER_CACHE_DISABLE MESA_GLSL_CACHE_DISABLE MESA_SHADER_CACHE_DIR MESA_GLSL_CACHE_DIR
mkdir -p "$WORK/user/home" "$WORK/user/cache" "$WORK/user/config" "$WORK/user/data"
export HOME=$WORK/user/home XDG_CACHE_HOME=$WORK/user/cache XDG_CONFIG_HOME=$WORK/user/config XDG_DATA_HOME=$WORK/user/data
# In the sanitizer build the leak check at exit would report what libdbus (under SDL) and Mesa keep;
# the viewer's own code is leak-checked by the unit tests. Everything else stays checked.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The opens for writing in a trace.
write_opens() { grep -E '(open|openat|openat2)\(.*(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC)|creat\(' "$1" || true; }

# The level set, made by fenxtool, in a folder that is then made read-only. Making it under strace
# shows first that the check sees writes when there are some (an unnamed file opened in the folder
# counts).
strace -f -qq -e trace=open,openat,openat2,creat -o "$WORK/control" "$FENXTOOL" demo "$WORK/control-levels" --force >/dev/null
if ! write_opens "$WORK/control" | grep -qE 'control-levels[/"]'; then
  echo "the trace of fenxtool demo shows no open for writing: the check cannot see writes"
  exit 1
fi
LEVELS=$WORK/levels
"$FENXTOOL" demo "$LEVELS" --force >/dev/null
chmod a-w "$LEVELS"/* "$LEVELS"
LEVEL=$LEVELS/DEMO.FT1
[ -f "$LEVEL" ] || { echo "fenxtool demo made no DEMO.FT1"; exit 1; }

TRACE=$WORK/trace
strace -f -qq -e trace=open,openat,openat2,creat -o "$TRACE" "$FENXVIEW" "$LEVEL" &
VIEWER_PID=$!
WINDOW=$(timeout 30 xdotool search --sync --name '^FENX TOLMAR Level Viewer v1\.0 - DEMO\.FT1$' | head -n 1) || true
if [ -z "$WINDOW" ]; then
  echo "the viewer's window did not appear"
  exit 1
fi
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
press() { xdotool key --window "$WINDOW" "$@" 2>/dev/null || true; sleep 0.3; }
hold() { xdotool keydown --window "$WINDOW" "$1" 2>/dev/null || true; sleep 0.4; xdotool keyup --window "$WINDOW" "$1" 2>/dev/null || true; sleep 0.2; }
hold Right
hold Down
press F6
press F8
press Tab
press F5
press F1
# The letter check's message box: a window of its own with the same title, which takes keys only
# when it has the focus.
BOX=
for _ in $(seq 30); do
  BOX=$(xdotool search --name '^FENX TOLMAR Level Viewer v1\.0 - DEMO\.FT1$' 2>/dev/null | grep -vx "$WINDOW" | head -n 1) || true
  [ -n "$BOX" ] && break
  sleep 0.2
done
if [ -z "$BOX" ]; then
  echo "the letter check showed no message box"
  exit 1
fi
xdotool windowfocus --sync "$BOX" 2>/dev/null || true
xdotool key Return 2>/dev/null || true
sleep 0.5
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
press Escape
for _ in $(seq 100); do kill -0 "$VIEWER_PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$VIEWER_PID" 2>/dev/null; then
  echo "the viewer did not end on ESC"
  exit 1
fi
wait "$VIEWER_PID" || { echo "the viewer ended with status $?"; exit 1; }
VIEWER_PID=

opens=$(grep -cE '(open|openat|openat2|creat)\(' "$TRACE" || true)
writes=$(write_opens "$TRACE")
unexplained=$(printf '%s\n' "$writes" | grep -vE '"/dev/dri/|"/dev/null"|"/dev/tty"' | grep . || true)
level_opens=$(grep -c "\"$LEVELS/" "$TRACE" || true)
echo "$opens opens traced, $level_opens of them in the level folder"
if [ -n "$writes" ]; then
  echo "allowed opens for writing (not files the viewer writes):"
  printf '%s\n' "$writes" | grep -E '"/dev/dri/|"/dev/null"|"/dev/tty"' | sed 's/^/  /' || true
fi
if [ "$level_opens" -lt 9 ]; then
  echo "the trace does not show the level and its eight tile files being read"
  exit 1
fi
if [ -n "$unexplained" ]; then
  echo "opens for writing:"
  printf '%s\n' "$unexplained" | sed 's/^/  /'
  exit 1
fi
left=$(find "$WORK/user" -mindepth 2 | sed "s|^$WORK/user/||")
if [ -n "$left" ]; then
  echo "written in the user's folders:"
  printf '%s\n' "$left" | sed 's/^/  /'
  exit 1
fi
echo "no file opened for writing; the user's folders are as empty as they were"

# The open-file dialog's path, in a plain environment as a user's session has it: GSettings through
# dconf (no GSETTINGS_BACKEND), a runtime folder of its own, a home without .config or .local. A
# FIFO as the argument: the viewer says why it was not taken and opens the dialog. Once cancelled,
# once answered with the level. What may be opened for writing besides the above: dconf's flag file
# in the runtime folder, $XDG_RUNTIME_DIR/dconf/user, which dconf opens (making it and its folder
# when missing) to read the user's settings (README and docs/limits.md say so). Nothing is made in
# the home: no folder, no settings, no list of recent files.
unset GSETTINGS_BACKEND XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
export HOME=$WORK/plain/home XDG_RUNTIME_DIR=$WORK/plain/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
mkfifo "$WORK/plain/pipe"
dialog_run() {  # name, then the keys that answer the dialog
  local name=$1; shift
  local trace=$WORK/plain/trace-$name
  strace -f -qq -e trace=open,openat,openat2,creat,mkdir,mkdirat -o "$trace" "$FENXVIEW" "$WORK/plain/pipe" \
    2>"$WORK/plain/stderr-$name" &
  VIEWER_PID=$!
  local dialog
  dialog=$(timeout 30 xdotool search --sync --name '^Fenx Level File$' | head -n 1) || true
  if [ -z "$dialog" ]; then
    echo "$name: the open-file dialog did not appear"
    exit 1
  fi
  sleep 0.5
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  "$@"
  if [ "$name" = chosen ]; then
    WINDOW=$(timeout 30 xdotool search --sync --name '^FENX TOLMAR Level Viewer v1\.0 - DEMO\.FT1$' | head -n 1) || true
    [ -n "$WINDOW" ] || { echo "chosen: the viewer's window did not appear"; exit 1; }
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
    press Escape
  fi
  for _ in $(seq 100); do kill -0 "$VIEWER_PID" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$VIEWER_PID" 2>/dev/null; then
    echo "$name: the viewer did not end"
    exit 1
  fi
  wait "$VIEWER_PID" || { echo "$name: the viewer ended with status $?"; exit 1; }
  VIEWER_PID=
  if ! grep -qF "fenxview: $WORK/plain/pipe: is a FIFO (named pipe), not a file; the open-file dialog asks for a level" \
      "$WORK/plain/stderr-$name"; then
    echo "$name: the viewer did not say why the FIFO was not taken:"
    sed 's/^/  /' "$WORK/plain/stderr-$name"
    exit 1
  fi
  # A settings write goes through dconf's D-Bus service, out of the trace's sight; without a session
  # bus (as here) dconf says it failed.
  if grep -q 'commit changes to dconf' "$WORK/plain/stderr-$name"; then
    echo "$name: the dialog wrote its settings through dconf:"
    sed 's/^/  /' "$WORK/plain/stderr-$name"
    exit 1
  fi
  # Opens and folders made that succeeded (a failed one writes nothing).
  local made
  made=$( (write_opens "$trace"; grep -E 'mkdir(at)?\(' "$trace" || true) | grep -v ' = -1 ' |
    grep -vE '"/dev/dri/|"/dev/null"|"/dev/tty"' | grep -vF "\"$XDG_RUNTIME_DIR/dconf" || true)
  if [ -n "$made" ]; then
    echo "$name: opens for writing or folders made on the dialog's path:"
    printf '%s\n' "$made" | sed 's/^/  /'
    exit 1
  fi
  left=$(find "$HOME" -mindepth 1)
  if [ -n "$left" ]; then
    echo "$name: written in the home:"
    printf '%s\n' "$left" | sed 's/^/  /'
    exit 1
  fi
  echo "$name: the dialog's path wrote nothing but dconf's flag file"
}
cancel() { xdotool key Escape 2>/dev/null || true; }
choose() {
  xdotool key ctrl+l 2>/dev/null || true
  sleep 0.3
  xdotool type --delay 30 "$LEVEL" 2>/dev/null || true
  sleep 0.3
  xdotool key Return 2>/dev/null || true
}
dialog_run cancelled cancel
dialog_run chosen choose
