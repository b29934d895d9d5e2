#!/usr/bin/env bash
# Draws synthetic drawings (100k and 300k lines, circles and texts by default, from
# synthetic-dxf.sh's file of entities alone, saved as DWG 2013) with lumdex-render as whole
# processes: open, fit to extents, draw, PNG. Prints, for each size, the medians of REPEATS runs of
# the wall time, the wall and CPU time per entity and the peak memory per entity. Build the tools
# without sanitizers first (README: "Read speed from a build without sanitizers").
#
#   scripts/render-scaling.sh [COUNT ...]
#
# LUMDEX_RENDER names the program (default build/bench/bin/lumdex-render), LUMDEX_DWGCONVERT the
# converter that makes the DWG files (default build/bench/fileio/dxf/lumdex-dwgconvert).
# LUMDEX_SYNTHETIC_DIR keeps the drawings (synthetic-COUNT.dwg) for another run, so that two
# builds draw the same files; by default they go to a temporary folder. REPEATS defaults to 3,
# LUMDEX_RENDER_SIZE to 800x600.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program="${LUMDEX_RENDER:-$root/build/bench/bin/lumdex-render}"
convert="${LUMDEX_DWGCONVERT:-$root/build/bench/fileio/dxf/lumdex-dwgconvert}"
repeats="${REPEATS:-3}"
size="${LUMDEX_RENDER_SIZE:-800x600}"
(($# > 0)) || set -- 100000 300000

if [[ ! -x "$program" ]]; then
  echo "No $program: build it (README, \"Read speed from a build without sanitizers\")." >&2
  exit 1
fi
if [[ ! -x /usr/bin/time ]]; then
  echo "No /usr/bin/time: install the Debian package \"time\"." >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
drawings="${LUMDEX_SYNTHETIC_DIR:-$work}"
mkdir -p "$drawings"

# median COLUMN: the middle value of that column of the lines on standard input.
median() {
  sort -g -k "$1,$1" | awk -v c="$1" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}

printf '%10s %10s %14s %14s %14s\n' entities "wall s" "wall us/ent" "cpu us/ent" "peak B/ent"
for count in "$@"; do
  drawing="$drawings/synthetic-$count.dwg"
  if [[ ! -s "$drawing" ]]; then
    if [[ ! -x "$convert" ]]; then
      echo "No $convert to make $drawing" >&2
      exit 1
    fi
    "$root/scripts/synthetic-dxf.sh" --entities-only "$count" "$work/in.dxf"
    # The converter's warnings (one or two a entity) go to a file, shown only when it fails.
    if ! "$convert" "$work/in.dxf" "$drawing" --release 2013 >/dev/null 2>"$work/convert.err"; then
      tail -n 20 "$work/convert.err" >&2
      exit 1
    fi
    rm -f "$work/in.dxf"
  fi
  # A failing render stops here instead of being timed.
  "$program" "$drawing" "$work/out.png" --size "$size" >/dev/null
  : >"$work/runs"
  for ((r = 0; r < repeats; ++r)); do
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$program" "$drawing" "$work/out.png" \
      --size "$size" >/dev/null
    read -r wall user system peak < <(tail -n 1 "$work/time")
    echo "$wall $(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }') $peak" >>"$work/runs"
  done
  wall=$(median 1 <"$work/runs")
  cpu=$(median 2 <"$work/runs")
  peak=$(median 3 <"$work/runs")
  awk -v n="$count" -v w="$wall" -v c="$cpu" -v p="$peak" 'BEGIN {
    printf "%10d %10.2f %14.2f %14.2f %14.0f\n", n, w, w * 1e6 / n, c * 1e6 / n, p * 1024 / n
  }'
done
