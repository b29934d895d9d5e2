#!/usr/bin/env bash
# Runs lumdex-dwginfo on one drawing again and again as whole processes (start, read, print,
# stop) and prints the mean wall time of one process. Build it without sanitizers first (README:
# "Read speed from a build without sanitizers").
#
#   scripts/dwginfo-loop.sh [COUNT] [DRAWING]
#
# COUNT defaults to 200, DRAWING to the corpus's libredwg/2000/Line.dwg; LUMDEX_DWGINFO names the
# program (default build/bench/fileio/dwg/lumdex-dwginfo), LUMDEX_CORPUS_DIR the corpus folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
count="${1:-200}"
corpus="${LUMDEX_CORPUS_DIR:-$root/../shared/corpus}"
drawing="${2:-$corpus/libredwg/2000/Line.dwg}"
program="${LUMDEX_DWGINFO:-$root/build/bench/fileio/dwg/lumdex-dwginfo}"

if [[ ! -x "$program" ]]; then
  echo "No $program: build it (README, \"Read speed from a build without sanitizers\")." >&2
  exit 1
fi
if [[ ! -r "$drawing" ]]; then
  echo "No drawing $drawing" >&2
  exit 1
fi
# One run first, so that a failing read stops here instead of being timed.
"$program" "$drawing" >/dev/null

started=$(date +%s%N)
for ((i = 0; i < count; ++i)); do
  "$program" "$drawing" >/dev/null
done
ended=$(date +%s%N)
echo "$count runs of $(basename "$program") $(basename "$drawing"):" \
  "$(((ended - started) / count / 1000)) us per process"
