#!/usr/bin/env bash
# End to end, printing Line.dwg under a virtual display onto the fake spooler: Ctrl+P, the page
# set-up answered with the test printer, A4, extents, fit to paper, centred, landscape, then the
# print dialog's OK. The job is one A4 landscape PDF whose page holds one diagonal stroke inside
# the printer's margins, centred in the printable area and as high as it.
#   PrintE2E.sh <lumdex-viewer> <Line.dwg> <work folder>
set -euo pipefail
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
viewer=$1 line=$2 work=$3
rm -rf "$work"
mkdir -p "$work/home" "$work/runtime" "$work/spool"
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/home/.config" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb LUMDEX_SHELL_RECORD="$work/shell.record"
export LUMDEX_UPDATE_HOST=127.0.0.1:1 LUMDEX_SPOOLER="fake:$work/spool"
export LUMDEX_RESPONDER="$work/answers" LUMDEX_RESPONDER_LOG="$work/questions"
# OK writes PlotConfig.ini beside the program when that folder is writable.
ini="$(dirname "$viewer")/PlotConfig.ini"
rm -f "$ini"
pid=
fail() {
  echo "e2e: $*" >&2
  import -window root "$work/failure.png" 2>/dev/null || true
  [[ -n $pid ]] && kill -9 "$pid" 2>/dev/null
  exit 1
}
# place, wait_for.
source "$(dirname "${BASH_SOURCE[0]}")/MapPlaces.sh"
within() { # value expected tolerance
  awk -v v="$1" -v e="$2" -v t="$3" 'BEGIN { exit !((v - e) <= t && (e - v) <= t) }'
}

# The page set-up's answer: printer 1143, paper 1135, plot area 1148, fit 1259, centre 1258,
# landscape 1142; then the print dialog's.
tab=$'\t'
printf '%s\n' "OK${tab}1143=Lumdex Test Printer${tab}1135=A4${tab}1148=充满${tab}1259=1${tab}1258=1${tab}1142=1" \
  OK >"$work/answers"

LC_ALL=C.UTF-8 LUMDEX_OUTPUT_LOG="$work/output.log" LUMDEX_UI_MAP="$work/map" "$viewer" "$line" \
  2>"$work/viewer.err" &
pid=$!
wait_for '[[ -s "$work/map" ]] && grep -q "^view" "$work/map"'
read -r _ ptop pright pbottom < <(place prompt "$work/map") || fail "no prompt"
read -r vleft vtop vright vbottom < <(place view "$work/map") || fail "no view"
sleep 2.5
for window in $(xdotool search --pid "$pid" --name "^Tuvexa"); do
  xdotool windowfocus --sync "$window" || true
done
xdotool mousemove $(((vleft + vright) / 2)) $(((vtop + vbottom) / 2)) click 1
sleep 0.5
xdotool key ctrl+p
wait_for '[[ -n "$(ls "$work/spool"/*.pdf 2>/dev/null)" ]]'
sleep 1
# The page set-up, under its printing caption "打印", then the print dialog.
grep -qP '^Dialog\t打印\t' "$work/questions" || fail "no page set-up: $(cat "$work/questions")"
(($(ls "$work/spool"/*.pdf | wc -l) == 1)) || fail "more than one job: $(ls "$work/spool")"
pdf=$(ls "$work/spool"/*.pdf)

# A4 landscape.
read -r pw ph < <(pdfinfo "$pdf" | awk '/^Page size:/ { print $3, $5 }')
within "$pw" 841.9 0.5 && within "$ph" 595.3 0.5 || fail "page of $pw x $ph pts"
(($(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }') == 1)) || fail "not one page"
pdftoppm -r 72 -png -singlefile "$pdf" "$work/page"
# The ink's pixels (darker than light grey) of the page at 1 px = 1 pt.
convert "$work/page.png" -colorspace gray txt:- |
  awk -F'[,: ()]+' 'NR > 1 && $3 < 200 { print $1, $2 }' >"$work/ink"
[[ -s "$work/ink" ]] || fail "an empty page"
# About 4.23 mm (12 pt) of hardware margin on every side: the printable area, its box and centre.
awk -v w="$pw" -v h="$ph" 'BEGIN { m = 4.23 / 25.4 * 72 } {
    if (NR == 1 || $1 < l) l = $1; if (NR == 1 || $1 > r) r = $1
    if (NR == 1 || $2 < t) t = $2; if (NR == 1 || $2 > b) b = $2
    x[NR] = $1; y[NR] = $2
  } END {
    bad = 0
    if (l < m - 2 || t < m - 2 || r > w - m + 2 || b > h - m + 2) {
      printf "ink box %d %d %d %d outside the printable area\n", l, t, r, b; bad = 1 }
    if ((b - t) - (h - 2 * m) > 3 || (h - 2 * m) - (b - t) > 3) {
      printf "stroke height %d, printable height %.1f\n", b - t, h - 2 * m; bad = 1 }
    cx = (l + r) / 2 - w / 2; cy = (t + b) / 2 - h / 2
    if (cx * cx + cy * cy > 9) { printf "stroke centre off by %.1f, %.1f\n", cx, cy; bad = 1 }
    # One stroke: from the upper left corner of its box to the lower right, every pixel near it.
    off = 0
    for (i = 1; i <= NR; i++)
      if (((x[i] - l) - (y[i] - t) * (r - l) / (b - t))^2 > 16) ++off
    if (off > 0) { printf "%d ink pixels off the diagonal\n", off; bad = 1 }
    if (NR < (b - t)) { printf "only %d ink pixels\n", NR; bad = 1 }
    exit bad
  }' "$work/ink" || fail "the printed page"

# The settings went into PlotConfig.ini, beside the program or in the user's configuration.
[[ -f $ini ]] || ini="$XDG_CONFIG_HOME/Quenrix/Plenvo Plus/PlotConfig.ini"
[[ -f $ini ]] || fail "no PlotConfig.ini"
grep -q "^deviceName=Lumdex Test Printer" "$ini" || fail "PlotConfig.ini: $(cat "$ini")"
grep -q "^FitToPaper=1" "$ini" || fail "PlotConfig.ini without FitToPaper=1"
xdotool mousemove $((pright + 30)) $(((ptop + pbottom) / 2)) click 1
sleep 0.3
xdotool type --delay 30 QUIT
xdotool key Return
wait "$pid" || fail "QUIT ended the program with $?"
pid=
rm -f "$(dirname "$viewer")/PlotConfig.ini"
echo "e2e print: passed"
