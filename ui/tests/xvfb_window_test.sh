#!/bin/sh
# Runs the real program on a private X display and waits for its window,
# found by its exact title. Exit 77 (skipped) when Xvfb or xdotool is missing.
set -u
program=${1:?usage: xvfb_window_test.sh path/to/lamelor}
title='Pelarion o::::||:::;;;;;;;;;;>'

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

# A free display: the first without a lock file.
display=99
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done

runtime=$(mktemp -d)
chmod 0700 "$runtime"
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

export DISPLAY=":$display" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb
i=0
until xdotool getdisplaygeometry >/dev/null 2>&1; do
  i=$((i + 1)); [ $i -gt 50 ] && { echo "FAIL: Xvfb did not start"; exit 1; }
  sleep 0.1
done

start=$(date +%s%N)
"$program" &
app=$!
i=0
until xdotool search --name "^$(printf '%s' "$title" | sed 's/[]|.*^$[]/\\&/g')\$" >/dev/null 2>&1; do
  i=$((i + 1))
  if [ $i -gt 200 ] || ! kill -0 "$app" 2>/dev/null; then echo "FAIL: no window titled '$title'"; exit 1; fi
  sleep 0.05
done
shown=$(date +%s%N)
echo "PASS: window '$title' shown after $(( (shown - start) / 1000000 )) ms"
if [ -n "${LAMELOR_SCREENSHOT:-}" ] && command -v import >/dev/null 2>&1; then
  sleep 0.5
  import -window root "$LAMELOR_SCREENSHOT"
fi
exit 0
