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
  awk -v n="$count" 'BEGIN {
    printf "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
    for (i = 0; i < n; ++i) {
      x = (i % 1000) * 10; y = int(i / 1000) * 10
      if (i % 3 == 0)
        printf "0\nLINE\n8\n0\n10\n%d\n20\n%d\n30\n0\n11\n%d\n21\n%d\n31\n0\n", x, y, x + 5, y + 5
      else if (i % 3 == 1)
        printf "0\nCIRCLE\n8\n0\n10\n%d\n20\n%d\n30\n0\n40\n3\n", x, y
      else
        printf "0\nTEXT\n8\n0\n10\n%d\n20\n%d\n30\n0\n40\n2\n1\nT%d\n", x, y, i
    }
    printf "0\nENDSEC\n0\nEOF\n"
  }' >"$work/in.dxf"
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$program" "$work/in.dxf" "$work/out.dwg" \
    --release 2013 >/dev/null
  read -r wall user system peak <"$work/time"
  awk -v n="$count" -v w="$wall" -v u="$user" -v s="$system" -v p="$peak" 'BEGIN {
    printf "%10d %10.2f %14.2f %14.2f %14.0f\n", n, w, w * 1e6 / n, (u + s) * 1e6 / n, p * 1024 / n
  }'
done
