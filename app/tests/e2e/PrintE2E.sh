#!/usr/bin/env bash
# End to end, printing Line.dwg under a virtual display onto the fake spooler. First start: Ctrl+P,
# the page set-up answered with the test printer, A4, extents, fit to paper, centred, landscape,
# then the print dialog's OK: the job is one A4 landscape PDF whose page holds one diagonal stroke
# inside the printer's margins, centred in the printable area and as high as it; Ctrl+P again and
# the page set-up's preview button show the page, its stroke whole, under the preview's tool bar.
# Second start, printing straight onto the printer (no bitmap): the page set-up takes the last
# settings from PlotConfig.ini, and the page matches the first one.
#   PrintE2E.sh <lumdex-viewer> <Line.dwg> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/RunSetup.sh"
viewer=$1 line=$2 work=$3
run_folder "$work"
export LUMDEX_UPDATE_HOST=127.0.0.1:1
export LUMDEX_RESPONDER="$work/answers" LUMDEX_RESPONDER_LOG="$work/questions"
# OK writes PlotConfig.ini beside the program when that folder is writable.
ini="$(dirname "$viewer")/PlotConfig.ini"
rm -f "$ini"
pid=
# A failure takes the page set-up's file back.
on_fail() {
  rm -f "$ini"
}
# place, wait_for; screen_text, text_holds.
source "$(dirname "${BASH_SOURCE[0]}")/MapPlaces.sh"
source "$(dirname "${BASH_SOURCE[0]}")/ScreenText.sh"
within() { # value expected tolerance
  awk -v v="$1" -v e="$2" -v t="$3" 'BEGIN { exit !((v - e) <= t && (e - v) <= t) }'
}
tab=$'\t'

# A start with a fresh profile (bitmap device 1 or 0) and its own spool folder; the answers, one
# a line, come from the arguments.
start() { # name bitmap answers...
  local name=$1 bitmap=$2
  shift 2
  mkdir -p "$work/$name/home/.config/Quenrix" "$work/$name/spool"
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenrix\\Plenvo Plus\\Options]\n"Print/Preview via bitmap device"=dword:%08x\n' \
    "$bitmap" >"$work/$name/home/.config/Quenrix/registry.reg"
  printf '%s\n' "$@" >"$work/answers"
  : >"$work/questions"
  HOME="$work/$name/home" XDG_CONFIG_HOME="$work/$name/home/.config" \
    LUMDEX_SPOOLER="fake:$work/$name/spool" LUMDEX_SHELL_RECORD="$work/$name/shell.record" \
    LC_ALL=C.UTF-8 LUMDEX_OUTPUT_LOG="$work/$name/output.log" LUMDEX_UI_MAP="$work/$name/map" \
    "$viewer" "$line" 2>"$work/$name/viewer.err" &
  pid=$!
  wait_for '[[ -s "$work/$name/map" ]] && grep -q "^view" "$work/$name/map"'
  read -r _ ptop pright pbottom < <(place prompt "$work/$name/map") || fail "no prompt"
  read -r vleft vtop vright vbottom < <(place view "$work/$name/map") || fail "no view"
  sleep 2.5
  focus "$pid"
  xdotool mousemove $(((vleft + vright) / 2)) $(((vtop + vbottom) / 2)) click 1
  sleep 0.5
}
quit() {
  xdotool mousemove $((pright + 30)) $(((ptop + pbottom) / 2)) click 1
  sleep 0.3
  xdotool type --delay 30 QUIT
  xdotool key Return
  wait "$pid" || fail "QUIT ended the program with $?"
  pid=
}
# Ctrl+P until one job is in the spool folder; its page at 72 dpi as <name>/page.png.
print_job() { # name
  xdotool key ctrl+p
  spool=$work/$1/spool
  # The job's file is whole once pdfinfo reads it.
  wait_for '[[ -n "$(ls "$spool"/*.pdf 2>/dev/null)" ]] && pdfinfo "$spool"/*.pdf >/dev/null 2>&1'
  sleep 1
  # The page set-up, under its printing caption "打印", then the print dialog.
  grep -qP '^Dialog\t打印\t' "$work/questions" || fail "no page set-up: $(cat "$work/questions")"
  (($(ls "$work/$1/spool"/*.pdf | wc -l) == 1)) || fail "more than one job: $(ls "$work/$1/spool")"
  pdf=$(ls "$work/$1/spool"/*.pdf)
  read -r pw ph < <(pdfinfo "$pdf" | awk '/^Page size:/ { print $3, $5 }')
  within "$pw" 841.9 0.5 && within "$ph" 595.3 0.5 || fail "$1: page of $pw x $ph pts"
  (($(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }') == 1)) || fail "$1: not one page"
  pdftoppm -r 72 -png -singlefile "$pdf" "$work/$1/page"
}
# One diagonal stroke inside the printable area (about 4.23 mm = 12 pt of hardware margin on every
# side), centred in it within 3 px and as high as it within 3 px.
check_page() { # name
  convert "$work/$1/page.png" -colorspace gray txt:- |
    awk -F'[,: ()]+' 'NR > 1 && $3 < 200 { print $1, $2 }' >"$work/$1/ink"
  [[ -s "$work/$1/ink" ]] || fail "$1: an empty page"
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
    }' "$work/$1/ink" || fail "$1: the printed page"
}

# The page set-up's answer: printer 1143, paper 1135, plot area 1148, fit 1259, centre 1258,
# landscape 1142; the print dialog's; then the page set-up's preview button 1003.
start bitmap 1 \
  "OK${tab}1143=Lumdex Test Printer${tab}1135=A4${tab}1148=充满${tab}1259=1${tab}1258=1${tab}1142=1" \
  OK "OK${tab}1003=1"
print_job bitmap
check_page bitmap
# The settings went into PlotConfig.ini, beside the program or in the user's configuration.
config=$ini
[[ -f $config ]] || config="$work/bitmap/home/.config/Quenrix/Plenvo Plus/PlotConfig.ini"
[[ -f $config ]] || fail "no PlotConfig.ini"
grep -q "^deviceName=Lumdex Test Printer" "$config" || fail "PlotConfig.ini: $(cat "$config")"
grep -q "^FitToPaper=1" "$config" || fail "PlotConfig.ini without FitToPaper=1"

# The preview in the drawing's place: a white landscape page on the preview's background with
# one dark diagonal stroke on it, no job.
xdotool key ctrl+p
page_shown() {
  import -window root "$work/preview.png"
  convert "$work/preview.png" -crop "$((vright - vleft))x$((vbottom - vtop))+$vleft+$vtop" +repage \
    "$work/preview.view.png"
  read -r gw gh gx gy < <(convert "$work/preview.view.png" -fill black +opaque white -fill white \
    -opaque white -morphology Open Square:3 -trim -format "%w %h %X %Y\n" info:)
  ((gw > 200))
}
wait_for page_shown
sleep 1
page_shown || fail "no page in the preview ($gw x $gh)"
within "$(awk -v w="$gw" -v h="$gh" 'BEGIN { print w / h }')" 1.414 0.03 ||
  fail "the preview's page is $gw x $gh"
read -r sw sh sx sy < <(convert "$work/preview.view.png" -crop "$((gw - 8))x$((gh - 8))+$((gx + 4))+$((gy + 4))" \
  +repage -colorspace gray -threshold 85% -negate -trim -format "%w %h %X %Y\n" info:)
((sh > gh * 8 / 10 && sw > gw / 4 && sw < gw * 3 / 4)) ||
  fail "no stroke on the preview's page ($sw x $sh in $gw x $gh)"
# The one-pixel stroke is whole, not dotted, also where the page's bitmap tiles meet: ink in every
# row and every column it spans.
gaps=$(convert "$work/preview.view.png" -crop "$((gw - 8))x$((gh - 8))+$((gx + 4))+$((gy + 4))" +repage \
  -colorspace gray -threshold 60% txt:- | awk -F'[,: ()]+' 'NR > 1 && $3 == 0 {
      if (!n || $2 < t) t = $2; if (!n || $2 > b) b = $2
      if (!n || $1 < l) l = $1; if (!n || $1 > r) r = $1
      row[$2] = 1; column[$1] = 1; n = 1
    } END {
      for (y = t; y <= b; y++) if (!(y in row)) rows = rows " " y
      for (x = l; x <= r; x++) if (!(x in column)) columns = columns " " x
      if (rows || columns) printf "rows%s of %d-%d, columns%s of %d-%d", rows, t, b, columns, l, r
    }')
[[ -z $gaps ]] || fail "the preview's stroke has no ink in $gaps"
(($(ls "$work/bitmap/spool" | wc -l) == 1)) || fail "the preview made a job"
# Its tool bar above the page shows while the mouse stays on the page.
bar=$(screen_text previewbar "$vleft" "$vtop" "$vright" $((vtop + 30)))
text_holds "$bar" "打印" 0 && text_holds "$bar" "关闭" 0 || fail "the preview's tool bar reads \"$bar\""
quit

# Straight onto the printer: "获取上一次打印设置" (1017) loads the last settings into the drawing,
# the page is the bitmap page but for fewer than 0.5 % of its pixels (white within 1 %: the
# rasteriser may turn the bitmap's white a step grey).
start direct 0 "OK${tab}1017=1" OK
print_job direct
check_page direct
different=$(compare -metric AE -fuzz 1% "$work/bitmap/page.png" "$work/direct/page.png" null: 2>&1 ||
  true)
awk -v d="$different" -v n="$(awk -v w="$pw" -v h="$ph" 'BEGIN { print int(w + 0.5) * int(h + 0.5) }')" \
  'BEGIN { exit !(d + 0 < n * 0.005) }' || fail "the direct page differs in $different pixels"
quit

# The print dialog itself, on the screen after the page set-up chose A4: its paper box names the
# paper, not a size of the user's own.
start dialog 1 \
  "OK${tab}1143=Lumdex Test Printer${tab}1135=A4${tab}1148=充满${tab}1259=1${tab}1258=1${tab}1142=1" \
  Wait
xdotool key ctrl+p
print_dialog() { # the visible window named "打印" of the program, if any
  visible_window "$pid" 打印
}
# The page set-up, answered at once, is also captioned "打印": the print dialog is the window left
# once the second question is asked and the screen has settled.
wait_for '(($(grep -cP "^Dialog\t打印\t" "$work/questions") >= 2))'
wait_settled
wait_for 'dialog=$(print_dialog)'
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# The inside of its paper box, the second row (OCR misreads a short name framed by the box's edges).
papers=$(screen_text print-dialog $((X + WIDTH * 27 / 100)) $((Y + HEIGHT * 26 / 100)) \
  $((X + WIDTH * 4 / 5)) $((Y + HEIGHT * 36 / 100)))
text_holds "$papers" "A4" 0 && ! text_holds "$papers" "自定义" 0 ||
  fail "the print dialog reads \"$papers\""
xdotool windowfocus --sync "$dialog" || true
xdotool key Escape
wait_for '! print_dialog >/dev/null'
quit
rm -f "$ini"
rm -rf "$work"
echo "e2e print: passed"
