#!/usr/bin/env bash
# Starts a virtual X display of its own (Xvfb, 1280 by 1024 by 24, no TCP) on the first free display
# number from 90 on, waits until it takes connections, and prints ":N PID". The server outlives this
# script; the caller ends it with `kill PID`. A number that another server takes at the same moment
# makes this server fail to start, and the next number is tried. Exits 1 when none could be had.
#   read -r display pid < <(tests/start_xvfb.sh)
set -u
for n in $(seq 90 189); do
  { [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; } && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
  pid=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
    echo ":$n $pid"
    exit 0
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done
echo "start_xvfb: could not start Xvfb" >&2
exit 1
