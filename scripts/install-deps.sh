#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Runs as root, or through sudo for another user; does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-svg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-wine fontconfig
  cups cups-client cups-bsd cups-filters poppler-utils zlib1g-dev
  libcli11-dev libpng-dev libfmt-dev libassimp-dev lib3mf-dev libdeflate-dev
  libpolyclipping-dev libdxflib-dev python3-ezdxf
  libqt6svg6 xvfb xauth xdotool x11-utils
  dpkg-dev file lintian desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=300 update -q
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends "${missing[@]}"
