#!/bin/sh
# Runs the real program on a private X display and waits for its window,
# found by its exact title; then checks that the desktop can match it to its
# menu entry (its class is the entry's StartupWMClass) and that it carries an
# icon for the task bar. Exit 77 (skipped) when Xvfb or xdotool is missing.
set -u
program=${1:?usage: xvfb_window_test.sh path/to/lamelor [desktop entry]}
entry=${2:-$(dirname "$0")/../../packaging/en/org.lamelor.Lamelor.desktop}
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wm_class" ] || { echo "FAIL: no StartupWMClass in $entry"; exit 1; }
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
until window=$(xdotool search --name "^$(printf '%s' "$title" | sed 's/[]|.*^$[]/\\&/g')\$" 2>/dev/null); do
  i=$((i + 1))
  if [ $i -gt 200 ] || ! kill -0 "$app" 2>/dev/null; then echo "FAIL: no window titled '$title'"; exit 1; fi
  sleep 0.05
done
shown=$(date +%s%N)
echo "PASS: window '$title' shown after $(( (shown - start) / 1000000 )) ms"

window=$(printf '%s\n' "$window" | head -n 1)
xdotool search --class "^$wm_class\$" 2>/dev/null | grep -qx "$window" ||
  { echo "FAIL: the window's class is not '$wm_class' (the desktop entries' StartupWMClass)"; exit 1; }
echo "PASS: window class '$wm_class'"
if command -v xprop >/dev/null 2>&1; then
  xprop -id "$window" _NET_WM_ICON | grep -q '_NET_WM_ICON(CARDINAL) = ' ||
    { echo "FAIL: the window has no icon (_NET_WM_ICON)"; exit 1; }
  echo "PASS: window icon set"
else
  echo "NOTE: xprop is not installed; the window's icon is not checked"
fi
if [ -n "${LAMELOR_SCREENSHOT:-}" ] && command -v import >/dev/null 2>&1; then
  sleep 0.5
  import -window root "$LAMELOR_SCREENSHOT"
fi
exit 0
