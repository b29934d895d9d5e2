#!/usr/bin/env bash
# Times lumdex-render of one drawing at several picture sizes as whole processes (start, read,
# draw, PNG written, stop) and prints, per size, the median wall time and the median peak resident
# memory of REPEATS runs, with every run's figures. Build the tool without sanitizers first
# (README: "Read speed from a build without sanitizers").
#
#   scripts/render-frame.sh [DRAWING] [WxH ...]
#
# DRAWING defaults to the corpus's libredwg/2000/Line.dwg, the sizes to 16x12 1600x1200 8000x6000.
# LUMDEX_RENDER names the program (default build/bench/bin/lumdex-render), LUMDEX_CORPUS_DIR the
# corpus folder, REPEATS the runs of each size (default 5).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
corpus="${LUMDEX_CORPUS_DIR:-$root/../shared/corpus}"
program="${LUMDEX_RENDER:-$root/build/bench/bin/lumdex-render}"
repeats="${REPEATS:-5}"
drawing="${1:-$corpus/libredwg/2000/Line.dwg}"
(($# > 0)) && shift
(($# > 0)) || set -- 16x12 1600x1200 8000x6000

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

# median: the middle one of the numbers on standard input.
median() {
  sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

for size in "$@"; do
  # A failing render stops here instead of being timed.
  "$program" "$drawing" "$work/out.png" --size "$size" >/dev/null
  walls=()
  peaks=()
  for ((r = 0; r < repeats; ++r)); do
    rm -f "$work/out.png"
    started=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$work/time" "$program" "$drawing" "$work/out.png" --size "$size" \
      >/dev/null
    ended=$(date +%s%N)
    walls+=($(((ended - started) / 1000)))
    peaks+=("$(tail -n 1 "$work/time")")
  done
  wall=$(printf '%s\n' "${walls[@]}" | median)
  peak=$(printf '%s\n' "${peaks[@]}" | median)
  printf '%s %s: %.1f ms, %d KiB peak (runs: %s ms; %s KiB)\n' "$(basename "$drawing")" "$size" \
    "$(awk -v w="$wall" 'BEGIN { print w / 1000 }')" "$peak" \
    "$(printf '%s\n' "${walls[@]}" | awk '{ printf "%s%.1f", (NR > 1 ? " " : ""), $1 / 1000 }')" \
    "${peaks[*]}"
done
