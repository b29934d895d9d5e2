#!/usr/bin/env bash
# Installs what is missing, builds the viewer (Release, no sanitizers, no tests) with its data (the
# program's fonts, plot-style and resource folders in share/lumdex beside bin/) in build/release and
# opens FILE (by default samples/sample_AC1018.dwg). Without a display the viewer runs under Xvfb,
# saves a picture of its main window once it has started and quits; the picture's path is the last
# line printed and the script exits with the viewer's status. LUMDEX_JOBS sets how many compilers
# run side by side (default: the number of cores).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMDEX_SANITIZE=OFF \
  -DLUMDEX_SANITIZE_THREAD=OFF -DLUMDEX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "${LUMDEX_JOBS:-$(nproc)}" --target lumdex-viewer

file="${1:-$root/samples/sample_AC1018.dwg}"
[[ "$file" == /* ]] || file="$PWD/$file"
viewer="$build/bin/lumdex-viewer"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  picture="$build/lumdex-viewer.png"
  rm -f "$picture"
  status=0
  LUMDEX_GRAB="$picture" xvfb-run -a -s "-screen 0 1280x1024x24" \
    env QT_QPA_PLATFORM=xcb "$viewer" "$file" || status=$?
  echo "$picture"
  exit "$status"
fi
exec "$viewer" "$file"
