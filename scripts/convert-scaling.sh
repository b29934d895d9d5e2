#!/usr/bin/env bash
# Converts synthetic DXF drawings of lines, circles and texts (100k, 300k and 1M entities by
# default) to DWG 2013 with lumdex-dwgconvert as whole processes and prints, for each size, the
# wall and CPU time per entity and the peak memory per entity, so that a conversion that grows
# faster than the drawing shows. Build the tool without sanitizers first (README: "Read speed from
# a build without sanitizers").
#
#   scripts/convert-scaling.sh [COUNT ...]
#
# LUMDEX_DWGCONVERT names the program (default build/bench/fileio/dxf/lumdex-dwgconvert).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program="${LUMDEX_DWGCONVERT:-$root/build/bench/fileio/dxf/lumdex-dwgconvert}"
if [[ ! -x "$program" ]]; then
  echo "No $program: build it (README, \"Read speed from a build without sanitizers\")." >&2
  exit 1
fi
if [[ ! -x /usr/bin/time ]]; then
  echo "No /usr/bin/time: install the Debian package \"time\"." >&2
  exit 1
fi
(($# > 0)) || set -- 100000 300000 1000000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%10s %10s %14s %14s %14s\n' entities "wall s" "wall us/ent" "cpu us/ent" "peak B/ent"
for count in "$@"; do
  "$root/scripts/synthetic-dxf.sh" "$count" "$work/in.dxf"
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$program" "$work/in.dxf" "$work/out.dwg" \
    --release 2013 >/dev/null
  read -r wall user system peak <"$work/time"
  awk -v n="$count" -v w="$wall" -v u="$user" -v s="$system" -v p="$peak" 'BEGIN {
    printf "%10d %10.2f %14.2f %14.2f %14.0f\n", n, w, w * 1e6 / n, (u + s) * 1e6 / n, p * 1024 / n
  }'
done
