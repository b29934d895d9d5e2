#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; calls apt-get only for what is missing.
# A test that needs one of these packages fails when it is missing, so keep every package a test
# uses listed here.
set -euo pipefail

packages=(
  g++
  cmake
  ninja-build
  libc6-dev
  pkg-config
  ccache
  mold
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  locales
  libfontconfig-dev
  fonts-dejavu-core
  fonts-dejavu-extra
  libfreetype-dev
  libharfbuzz-dev
  libicu-dev
  fonts-liberation2
  fonts-wqy-microhei
  fonts-arphic-gbsn00lp
  libpolyclipping-dev
  libsisl-dev
  qt6-base-dev
  qt6-base-dev-tools
  qt6-qpa-plugins
  qt6-pdf-dev
  qt6-translations-l10n
  xvfb
  xauth
  imagemagick
  xdotool
  tesseract-ocr
  tesseract-ocr-chi-sim
  tango-icon-theme
  poppler-utils
  libuemf-dev
  libfreeimage-dev
  libegl-dev
  libgl-dev
  libopengl-dev
  libgl1-mesa-dri
  zlib1g-dev
  libminizip-dev
  libexpat1-dev
  libcurl4-openssl-dev
  libssl-dev
  ca-certificates
  xdg-utils
  python3-ezdxf
  # Profiles of the readers (perf record); no test needs it.
  linux-perf
)

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]})); then
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A decimal-comma locale lets the tests prove that number text ignores the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
