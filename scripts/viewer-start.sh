#!/usr/bin/env bash
# Times the viewer from the start of its process to the first picture of its main window, and its
# peak resident memory, with no drawing ("-") and with each FILE given. Every run has a fresh
# profile and runtime folder (so no running copy takes the file over) and the update host on the
# loopback; LUMDEX_GRAB saves the main window after the first idle pass and ends the program, and
# the picture file's time is taken as the first picture. Prints the medians of REPEATS runs: to the
# picture, to the "first idle" phase of LUMDEX_STARTUP_TRACE (where the build prints it), to the
# end of the process, and the peak memory. Runs under Xvfb when there is no display. Build the
# viewer without sanitizers first (README: "Read speed from a build without sanitizers").
#
#   scripts/viewer-start.sh [-|FILE ...]
#
# The default is "-" and samples/sample_AC1018.dwg. LUMDEX_VIEWER names the program (default
# build/bench/bin/lumdex-viewer), REPEATS the runs of each (default 5).
set -euo pipefail

if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x900x24" bash "$0" "$@"
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program="${LUMDEX_VIEWER:-$root/build/bench/bin/lumdex-viewer}"
repeats="${REPEATS:-5}"
(($# > 0)) || set -- - "$root/samples/sample_AC1018.dwg"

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

# median COLUMN: the middle value of that column of the lines on standard input.
median() {
  sort -g -k "$1,$1" | awk -v c="$1" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}

for file in "$@"; do
  arguments=()
  name="no drawing"
  if [[ "$file" != - ]]; then
    arguments=("$file")
    name=$(basename "$file")
  fi
  : >"$work/runs"
  for ((r = 0; r < repeats; ++r)); do
    run="$work/run$r"
    mkdir -p "$run/home" "$run/runtime"
    chmod 700 "$run/runtime"
    started=$(date +%s%N)
    status=0
    HOME="$run/home" XDG_CONFIG_HOME="$run/home/.config" XDG_DATA_HOME="$run/home/data" \
      XDG_CACHE_HOME="$run/home/cache" XDG_RUNTIME_DIR="$run/runtime" QT_QPA_PLATFORM=xcb \
      LUMDEX_UPDATE_HOST=127.0.0.1:1 LUMDEX_RESPONDER=/dev/null LUMDEX_STARTUP_TRACE=1 \
      LUMDEX_GRAB="$run/picture.png" timeout 300 /usr/bin/time -v -o "$run/time" \
      "$program" "${arguments[@]}" >/dev/null 2>"$run/err" || status=$?
    ended=$(date +%s%N)
    if ((status != 0)) || [[ ! -s "$run/picture.png" ]]; then
      echo "$name: the viewer ended with $status without a picture ($run/err):" >&2
      cat "$run/err" >&2
      trap - EXIT
      exit 1
    fi
    picture=$(stat -c %.9Y "$run/picture.png" | tr -d .)
    idle=$(awk '/lumdex startup: first idle/ { print $(NF - 1) }' "$run/err")
    peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$run/time")
    echo "$(((picture - started) / 1000000)) ${idle:--1} $(((ended - started) / 1000000)) $peak" \
      >>"$run/../runs"
    rm -rf "$run"
  done
  idle=$(median 2 <"$work/runs")
  ((idle >= 0)) && idle="$idle ms" || idle="not traced"
  printf '%s: picture %d ms, first idle %s, end %d ms, %d KiB peak (runs: %s)\n' "$name" \
    "$(median 1 <"$work/runs")" "$idle" "$(median 3 <"$work/runs")" "$(median 4 <"$work/runs")" \
    "$(awk '{ printf "%s%s/%s/%s/%s", (NR > 1 ? "; " : ""), $1, $2, $3, $4 }' "$work/runs")"
done
