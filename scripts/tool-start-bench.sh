#!/usr/bin/env bash
# Times the file tools as whole processes on the smallest corpus DWG they read, against a C
# program that only opens and maps the file (lumdex_open_map_baseline): per program, the median
# wall time of one process over REPEATS batches of COUNT processes, its peak memory (maximum
# resident set, GNU time), its ratio to the baseline, and the shared libraries it needs. The
# machine's load is printed first. Build without sanitizers first (README: "Read speed from a
# build without sanitizers"); CI builds the baseline but never runs this script.
#
#   scripts/tool-start-bench.sh [COUNT] [REPEATS]
#
# COUNT defaults to 50, REPEATS to 7. LUMDEX_BUILD names the build folder (default build/bench),
# LUMDEX_CORPUS_DIR the corpus folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
count="${1:-50}"
repeats="${2:-7}"
build="${LUMDEX_BUILD:-$root/build/bench}"
corpus="${LUMDEX_CORPUS_DIR:-$root/../shared/corpus}"
baseline="$build/fileio/dwg/lumdex_open_map_baseline"
dwginfo="$build/fileio/dwg/lumdex-dwginfo"
dwgconvert="$build/fileio/dxf/lumdex-dwgconvert"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for program in "$baseline" "$dwginfo" "$dwgconvert"; do
  if [[ ! -x "$program" ]]; then
    echo "No $program: build it (README, \"Read speed from a build without sanitizers\")." >&2
    exit 1
  fi
done
if [[ ! -x /usr/bin/time ]]; then
  echo "No /usr/bin/time (Debian package \"time\")" >&2
  exit 1
fi

# The smallest corpus DWG that lumdex-dwginfo reads (the smallest files are of releases it
# does not read).
drawing=""
while read -r _ candidate; do
  if "$dwginfo" "$candidate" >/dev/null 2>&1; then
    drawing="$candidate"
    break
  fi
done < <(find "$corpus" -iname '*.dwg' -printf '%s %p\n' | sort -n)
if [[ -z "$drawing" ]]; then
  echo "No corpus DWG that lumdex-dwginfo reads under $corpus" >&2
  exit 1
fi
converted="$scratch/out.dxf"
# A failing conversion stops here instead of being timed.
"$dwgconvert" "$drawing" "$converted" --release 2000 >/dev/null

# median_us COMMAND...: the median over the batches of one process's wall time, microseconds.
median_us() {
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
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$((repeats / 2 + 1))p"
}

# peak_kib COMMAND...: the process's maximum resident set, KiB.
peak_kib() {
  /usr/bin/time -f '%M' -o "$scratch/peak" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$scratch/peak"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo "drawing: ${drawing#"$corpus"/} ($(stat -c %s "$drawing") bytes)"
base_us=$(median_us "$baseline" "$drawing")
base_kib=$(peak_kib "$baseline" "$drawing")
# report NAME MEDIAN_US PEAK_KIB PROGRAM
report() {
  local needed
  needed=$(readelf -d "$4" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  awk -v n="$1" -v t="$2" -v m="$3" -v bt="$base_us" 'BEGIN {
    printf "%-36s %8.2f ms wall %8.1f MiB peak %6.2fx baseline\n", n, t / 1000, m / 1024,
      (bt > 0 ? t / bt : 0) }'
  echo "  needs: $needed"
}
report "baseline (open and map)" "$base_us" "$base_kib" "$baseline"
report "lumdex-dwginfo" "$(median_us "$dwginfo" "$drawing")" \
  "$(peak_kib "$dwginfo" "$drawing")" "$dwginfo"
report "lumdex-dwgconvert (to DXF 2000)" \
  "$(median_us "$dwgconvert" "$drawing" "$converted" --release 2000)" \
  "$(peak_kib "$dwgconvert" "$drawing" "$converted" --release 2000)" "$dwgconvert"
