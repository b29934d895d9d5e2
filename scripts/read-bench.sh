#!/usr/bin/env bash
# Times whole reads with lumdex-dwginfo (every object opened) as whole processes, two programs in
# turn on the same files, so that a change of the reading path is measured against the program it
# replaces in one run: per file and program, the median CPU time (user + system) and wall time of
# REPEATS runs, the highest peak memory (maximum resident set), and the second
# program's CPU time as a fraction of the first's. The machine's load is printed before and after.
# The files are the five largest corpus DWG files the first program reads and, with SYNTHETIC=N, a
# drawing of N lines, circles and texts (synthetic-dxf.sh, converted to DWG 2013 by CONVERTER).
# Build without sanitizers first (README: "Read speed from a build without sanitizers"); CI builds
# the programs but never runs this script.
#
#   scripts/read-bench.sh FIRST_DWGINFO [SECOND_DWGINFO] [FILE ...]
#
# REPEATS defaults to 5; CONVERTER to build/bench/fileio/dxf/lumdex-dwgconvert;
# LUMDEX_CORPUS_DIR names the corpus folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if (($# < 1)); then
  echo "usage: read-bench.sh FIRST_DWGINFO [SECOND_DWGINFO] [FILE ...]" >&2
  exit 2
fi
programs=("$1")
shift
if (($# > 0)) && [[ -x "$1" && "$1" != *.dwg && "$1" != *.DWG ]]; then
  programs+=("$1")
  shift
fi
repeats="${REPEATS:-5}"
corpus="${LUMDEX_CORPUS_DIR:-$root/../shared/corpus}"
converter="${CONVERTER:-$root/build/bench/fileio/dxf/lumdex-dwgconvert}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=("$@")
if ((${#files[@]} == 0)); then
  # The five largest that the first program reads (some large files are of releases it does not).
  while read -r _ candidate; do
    if "${programs[0]}" "$candidate" >/dev/null 2>&1; then
      files+=("$candidate")
      ((${#files[@]} < 5)) || break
    fi
  done < <(find "$corpus" -iname '*.dwg' -printf '%s %p\n' | sort -rn)
  if [[ -n "${SYNTHETIC:-}" ]]; then
    "$root/scripts/synthetic-dxf.sh" "$SYNTHETIC" "$work/synthetic.dxf"
    "$converter" "$work/synthetic.dxf" "$work/synthetic-$SYNTHETIC.dwg" --release 2013 \
      >/dev/null 2>&1
    files+=("$work/synthetic-$SYNTHETIC.dwg")
  fi
fi

# measure PROGRAM FILE: "user system wall peak-KiB" of one run, from the child's resource usage
# (microseconds, where GNU time prints hundredths).
measure() {
  python3 -c '
import os, subprocess, sys, time
started = time.monotonic()
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
wall = time.monotonic() - started
print(usage.ru_utime, usage.ru_stime, wall, usage.ru_maxrss)
sys.exit(0 if status == 0 else 1)' "$@"
}

# median: the middle line of the numbers on standard input.
median() {
  sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-44s %-7s %9s %9s %10s %7s\n' file program "cpu s" "wall s" "peak MiB" "cpu x"
for file in "${files[@]}"; do
  for ((p = 0; p < ${#programs[@]}; ++p)); do
    : >"$work/runs$p"
  done
  # The programs take turns, so that a change of the machine's load falls on both.
  for ((r = 0; r < repeats; ++r)); do
    for ((p = 0; p < ${#programs[@]}; ++p)); do
      measure "${programs[p]}" "$file" >>"$work/runs$p" || {
        echo "${programs[p]} failed on $file" >&2
        exit 1
      }
    done
  done
  name=${file#"$corpus"/}
  name=${name#"$work"/}
  first_cpu=""
  for ((p = 0; p < ${#programs[@]}; ++p)); do
    cpu=$(awk '{ print $1 + $2 }' "$work/runs$p" | median)
    wall=$(awk '{ print $3 }' "$work/runs$p" | median)
    peak=$(awk '$4 > m { m = $4 } END { print m }' "$work/runs$p")
    [[ -n "$first_cpu" ]] || first_cpu=$cpu
    awk -v n="$name" -v p="$((p + 1))" -v c="$cpu" -v w="$wall" -v m="$peak" -v f="$first_cpu" \
      'BEGIN { printf "%-44s %-7s %9.3f %9.3f %10.1f %7.2f\n", n, p, c, w, m / 1024,
               (f > 0 ? c / f : 0) }'
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
