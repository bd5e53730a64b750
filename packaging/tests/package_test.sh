#!/usr/bin/env bash
# Makes the Debian packages and checks them as a user's machine sees them:
# lintian finds no error, the menu entries and the AppStream metadata
# validate, the packages install, the installed window opens under Xvfb (found
# by its title, with the class its menu entry names and an icon), the installed lamelor-export answers --version, lamelor-pt
# takes the place of lamelor, and removing the packages leaves none of their
# files behind.
#
# It installs packages on this machine, so it runs as root or through sudo,
# refuses to start when one of them is already installed (it would remove
# it), and removes whatever it installed when it ends, however it ends.
# Usage: packaging/tests/package_test.sh [BUILD_DIR]   (default build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
build=${1:-build}
readonly app_id=org.lamelor.Lamelor
readonly our_packages=(lamelor lamelor-pt lamelor-export)
readonly title_test=ui/tests/xvfb_window_test.sh

passed=0
pass() {
  passed=$((passed + 1))
  echo "PASS: $*"
}
fail() {
  echo "FAIL: $*" >&2
  echo "packaging: $passed passed, 1 failed"
  exit 1
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || {
    echo "SKIP: installing packages needs root or password-less sudo"
    exit 77
  }
  as_root=(sudo -n)
fi

# The window test picks the first free X display; another program starting
# an X server at the same moment can take it, so a window that did not open is
# given one more try on a fresh display. The installed menu entry names the
# window's class.
open_window() {
  local entry="/usr/share/applications/$app_id.desktop"
  "$title_test" "$1" "$entry" || { echo "NOTE: retrying once on a fresh display"; "$title_test" "$1" "$entry"; }
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

for p in "${our_packages[@]}"; do
  if installed "$p"; then fail "$p is already installed on this machine; this test would remove it"; fi
done

work=$(mktemp -d /tmp/lamelor-package-test.XXXXXX)
cleanup() {
  local p present=()
  for p in "${our_packages[@]}"; do if installed "$p"; then present+=("$p"); fi; done
  if [ ${#present[@]} -gt 0 ]; then
    "${as_root[@]}" dpkg --purge "${present[@]}" >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# dpkg alone: every dependency is already here (the build needs the same
# libraries, scripts/install-deps.sh the rest), and it skips apt's slow start.
install_debs() {
  "${as_root[@]}" dpkg -i "$@" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg -i $*"; }
}

echo "-- build the packages"
debs=()
while read -r deb; do debs+=("$(realpath "$deb")"); done < <(scripts/package.sh "$build" | grep '\.deb$')
deb_of() {
  local d
  for d in "${debs[@]}"; do
    case "$(basename "$d")" in "$1"_*) echo "$d" && return 0 ;; esac
  done
  return 0
}
en_deb=$(deb_of lamelor)
pt_deb=$(deb_of lamelor-pt)
export_deb=$(deb_of lamelor-export)
[ -n "$en_deb" ] && [ -n "$pt_deb" ] || fail "the window packages were not made: ${debs[*]}"
pass "packages made: $(for d in "${debs[@]}"; do basename "$d"; done | tr '\n' ' ')"

echo "-- cmake --install under another prefix"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/lamelor "share/applications/$app_id.desktop" "share/icons/hicolor/scalable/apps/$app_id.svg" \
  "share/metainfo/$app_id.metainfo.xml" share/man/man1/lamelor.1.gz share/doc/lamelor/copyright; do
  [ -f "$prefix/$f" ] || fail "cmake --install --prefix does not install $f"
done
if [ -n "$export_deb" ]; then
  [ -x "$prefix/bin/lamelor-export" ] && [ -f "$prefix/share/man/man1/lamelor-export.1.gz" ] ||
    fail "cmake --install --prefix does not install lamelor-export and its manual"
fi
cmake --install "$build" --prefix "$prefix" --component lamelor_pt >/dev/null
grep -aq 'Fatiar por cima' "$prefix/bin/lamelor" || fail "--component lamelor_pt does not install the Portuguese build"
if grep -rlF -e "$root" -e "$(realpath "$build")" "$prefix/share"; then fail "installed files name the build or source folder"; fi
pass "cmake --install: both builds under $prefix, no file naming the build folder"

echo "-- lintian"
lintian --fail-on error --tag-display-limit 0 "${debs[@]}" || fail "lintian reports errors"
pass "lintian: no error"

echo "-- menu entries and AppStream metadata, as packed"
for deb in "$en_deb" "$pt_deb"; do
  tree="$work/$(basename "$deb" .deb)"
  dpkg-deb -x "$deb" "$tree"
  report=$(desktop-file-validate "$tree/usr/share/applications/$app_id.desktop" 2>&1) &&
    [ -z "$report" ] || fail "desktop-file-validate $(basename "$deb"): $report"
  appstreamcli validate --no-net --strict "$tree/usr/share/metainfo/$app_id.metainfo.xml" >"$work/as.log" 2>&1 ||
    { cat "$work/as.log" >&2; fail "appstreamcli validate $(basename "$deb")"; }
done
pass "desktop-file-validate and appstreamcli validate: clean in both window packages"

# What the packages hold, and which of those folders this machine already had:
# only those may stay after the packages are removed.
for deb in "${debs[@]}"; do dpkg-deb --fsys-tarfile "$deb" | tar -t; done |
  sed -e 's|^\./|/|' -e 's|/$||' | sort -u >"$work/contents"
while read -r path; do
  if [ -d "$path" ]; then echo "$path"; fi
done <"$work/contents" >"$work/folders-before"

echo "-- install lamelor${export_deb:+ and lamelor-export}"
install_debs "$en_deb" ${export_deb:+"$export_deb"}
installed lamelor || fail "lamelor is not installed after dpkg -i"
dpkg -L lamelor >"$work/listed"
for f in /usr/bin/lamelor "/usr/share/applications/$app_id.desktop" \
  "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" "/usr/share/metainfo/$app_id.metainfo.xml" \
  /usr/share/man/man1/lamelor.1.gz /usr/share/doc/lamelor/copyright; do
  grep -qx "$f" "$work/listed" && [ -e "$f" ] || fail "lamelor does not install $f"
done
grep -aq 'Slice from top' /usr/bin/lamelor || fail "/usr/bin/lamelor is not the English build"
grep -qx 'License: GPL-3+' /usr/share/doc/lamelor/copyright &&
  grep -q '<project_license>GPL-3.0-or-later</project_license>' "/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the installed copyright or metadata does not state GPL-3.0-or-later"
pass "lamelor installed: program, menu entry, icon, metadata, manual, copyright"

open_window /usr/bin/lamelor || fail "the installed English window did not open"
pass "installed English window found by its title under Xvfb, with its class and icon"

if [ -n "$export_deb" ]; then
  installed lamelor-export || fail "lamelor-export is not installed after dpkg -i"
  dpkg -L lamelor-export >>"$work/listed"
  version=$(/usr/bin/lamelor-export --version) || fail "lamelor-export --version failed"
  case "$version" in *1.0.0*) ;; *) fail "lamelor-export --version says '$version'" ;; esac
  pass "installed lamelor-export --version: $version"
else
  echo "NOTE: no lamelor-export package in this build; its checks are left out"
fi

echo "-- lamelor-pt takes the place of lamelor"
install_debs "$pt_deb"
installed lamelor-pt && ! installed lamelor || fail "lamelor-pt did not replace lamelor"
dpkg -L lamelor-pt >>"$work/listed"
grep -aq 'Fatiar por cima' /usr/bin/lamelor || fail "/usr/bin/lamelor is not the Portuguese build"
[ ! -e /usr/share/doc/lamelor ] || fail "lamelor's documentation stayed after lamelor-pt replaced it"
open_window /usr/bin/lamelor || fail "the installed Portuguese window did not open"
pass "lamelor-pt replaced lamelor and its window opens"

echo "-- remove"
present=()
for p in "${our_packages[@]}"; do if installed "$p"; then present+=("$p"); fi; done
"${as_root[@]}" dpkg --purge "${present[@]}" >/dev/null || fail "dpkg --purge ${present[*]}"
for p in "${our_packages[@]}"; do
  if installed "$p"; then fail "$p is still installed after purge"; fi
done
left=()
while read -r path; do
  [ "$path" = /. ] && continue
  [ -e "$path" ] || [ -L "$path" ] || continue
  grep -qxF "$path" "$work/folders-before" && continue
  left+=("$path")
done < <(sort -u "$work/listed")
[ ${#left[@]} -eq 0 ] || fail "left behind after removal: ${left[*]}"
pass "every installed path ($(sort -u "$work/listed" | wc -l) listed by dpkg -L) is gone after removal"

echo "packaging: $passed passed, 0 failed"
