#!/usr/bin/env bash
# Measures two builds back to back, the first then the second for each row, with the load average
# beside each: process start-up (process-start.sh, with the dynamic loader's statistics and the Qt
# GUI, D-Bus and X11 libraries the tools link), one frame of one line at three sizes
# (render-frame.sh), the synthetic drawings drawn (render-scaling.sh, the same DWG files for both),
# the viewer to its first picture (viewer-start.sh) and the conversion's scaling
# (convert-scaling.sh, repeated in turn). Both builds are Release builds without sanitizers of the
# tools and the viewer (README: "Read speed from a build without sanitizers").
#
#   scripts/compare-speed.sh FIRST_BUILD SECOND_BUILD
#
# SYNTHETIC sets the sizes drawn (default "100000 300000"), CONVERT the sizes converted (default
# "100000 300000 1000000") and CONVERT_REPEATS how often each build converts them (default 3).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if (($# != 2)); then
  echo "usage: compare-speed.sh FIRST_BUILD SECOND_BUILD" >&2
  exit 2
fi
builds=("$(cd "$1" && pwd)" "$(cd "$2" && pwd)")
read -r -a synthetic <<<"${SYNTHETIC:-100000 300000}"
read -r -a converted <<<"${CONVERT:-100000 300000 1000000}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

load() {
  echo "load: $(uptime | sed 's/.*load average: //')"
}
header() {
  echo
  echo "=== $1 ($2)"
  load
}

echo "== 1. process start-up"
for build in "${builds[@]}"; do
  header "process start-up" "$build"
  LUMDEX_BUILD="$build" "$root/scripts/process-start.sh"
  for program in "$build/fileio/dwg/lumdex-dwginfo" "$build/bin/lumdex-render" \
    "$build/fileio/dxf/lumdex-dwgconvert" "$build/bin/lumdex-viewer"; do
    echo "$(basename "$program"): $(ldd "$program" | grep -c '=>') libraries;" \
      "GUI/D-Bus/X11: $(ldd "$program" | grep -oE 'lib(Qt6Gui|dbus|X11|xcb)[^ ]*' |
        sort -u | tr '\n' ' ')"
  done
  LD_DEBUG=statistics "$build/fileio/dwg/lumdex-dwginfo" \
    "${LUMDEX_CORPUS_DIR:-$root/../shared/corpus}/libredwg/2000/Line.dwg" 2>&1 >/dev/null |
    sed -n 's/^ *[0-9]*: *//p' | grep -E 'relocations|loaded objects|startup time' |
    sed 's/^/lumdex-dwginfo: /'
  LD_DEBUG=statistics "$build/bin/lumdex-render" "$work/missing.dwg" "$work/out.png" 2>&1 \
    >/dev/null | sed -n 's/^ *[0-9]*: *//p' | grep -E 'relocations|loaded objects|startup time' |
    sed 's/^/lumdex-render: /' || true # the render of a missing drawing fails
  load
done

echo
echo "== 2. one frame of one line"
for build in "${builds[@]}"; do
  header "one frame" "$build"
  LUMDEX_RENDER="$build/bin/lumdex-render" "$root/scripts/render-frame.sh"
  load
done

echo
echo "== 3. synthetic drawings drawn (files made by the second build's converter)"
mkdir -p "$work/synthetic"
for build in "${builds[@]}"; do
  header "synthetic drawings" "$build"
  LUMDEX_RENDER="$build/bin/lumdex-render" \
    LUMDEX_DWGCONVERT="${builds[1]}/fileio/dxf/lumdex-dwgconvert" \
    LUMDEX_SYNTHETIC_DIR="$work/synthetic" \
    "$root/scripts/render-scaling.sh" "${synthetic[@]}"
  load
done

echo
echo "== 4. viewer to the first picture"
for build in "${builds[@]}"; do
  header "viewer" "$build"
  LUMDEX_VIEWER="$build/bin/lumdex-viewer" "$root/scripts/viewer-start.sh" - \
    "$root/samples/sample_AC1018.dwg" "$work/synthetic/synthetic-${synthetic[-1]}.dwg"
  load
done
rm -rf "$work/synthetic"

echo
echo "== 5. conversion scaling"
for ((r = 0; r < ${CONVERT_REPEATS:-3}; ++r)); do
  for build in "${builds[@]}"; do
    header "conversion, run $((r + 1))" "$build"
    # The converter's warnings go to a file.
    LUMDEX_DWGCONVERT="$build/fileio/dxf/lumdex-dwgconvert" "$root/scripts/convert-scaling.sh" \
      "${converted[@]}" 2>"$work/convert.err" || {
      tail -n 20 "$work/convert.err" >&2
      exit 1
    }
    load
  done
done
