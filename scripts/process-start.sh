#!/usr/bin/env bash
# Times whole processes of the tools, start-up included: lumdex-dwginfo on a small drawing (start,
# read, print, stop) and lumdex-render of a missing drawing (start-up and engine start only, it
# fails at the read). Each is run in REPEATS batches of COUNT processes; the median of the batches'
# mean times is printed in microseconds per process, with the shared libraries the program loads
# and its relocations. Build the tools without sanitizers first (README: "Read speed from a build
# without sanitizers").
#
#   scripts/process-start.sh [COUNT] [REPEATS]
#
# COUNT defaults to 50, REPEATS to 7. LUMDEX_BUILD names the build folder (default build/bench),
# LUMDEX_CORPUS_DIR the corpus folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
count="${1:-50}"
repeats="${2:-7}"
build="${LUMDEX_BUILD:-$root/build/bench}"
corpus="${LUMDEX_CORPUS_DIR:-$root/../shared/corpus}"
dwginfo="$build/fileio/dwg/lumdex-dwginfo"
render="$build/bin/lumdex-render"
drawing="$corpus/libredwg/2000/Line.dwg"
missing="$build/no-such-drawing.dwg"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for program in "$dwginfo" "$render"; do
  if [[ ! -x "$program" ]]; then
    echo "No $program: build it (README, \"Read speed from a build without sanitizers\")." >&2
    exit 1
  fi
done
# A failing read stops here instead of being timed; the render of a missing file must fail.
"$dwginfo" "$drawing" >/dev/null
if "$render" "$missing" "$scratch/out.png" >/dev/null 2>&1; then
  echo "lumdex-render drew a missing drawing" >&2
  exit 1
fi

# median_us NAME COMMAND...: the median over the batches of one process's wall time.
median_us() {
  local name="$1"
  shift
  local times=()
  for ((r = 0; r < repeats; ++r)); do
    local started ended
    started=$(date +%s%N)
    for ((i = 0; i < count; ++i)); do
      "$@" >/dev/null 2>&1 || true
    done
    ended=$(date +%s%N)
    times+=($(((ended - started) / count / 1000)))
  done
  local sorted
  sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$((repeats / 2 + 1))p")
  echo "$name: $median us per process (batches of $count: $sorted)"
}

# libraries PROGRAM: the shared libraries the loader maps and the program's own relocations.
libraries() {
  local program="$1"
  local loaded entries
  loaded=$(ldd "$program" | grep -c '=>' || true)
  entries=$(readelf -r "$program" | awk '/^Relocation section/ {sub(/.*contains /, ""); \
    sum += $1} END {print sum + 0}')
  echo "$(basename "$program"): $loaded shared libraries loaded, $entries relocation entries" \
    "($(readelf -d "$program" | grep -c NEEDED) needed directly)"
}

libraries "$dwginfo"
libraries "$render"
median_us "lumdex-dwginfo $(basename "$drawing")" "$dwginfo" "$drawing"
median_us "lumdex-render of a missing drawing" "$render" "$missing" "$scratch/out.png"
