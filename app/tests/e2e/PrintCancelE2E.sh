#!/usr/bin/env bash
# End to end, a long print stopped under a virtual display: Line.dwg printed with "DWG To
# PDF.pc3" on ARCH E (36 x 48 inches), its extents fitted (some 150 tiles at 300 dpi). While the
# tiles are drawn the status window "正在打印" shows with its 取消 and the status bar counts
# "处理文档已完成<n%>" up, repainted as it goes; Escape stops the print: the status window goes,
# the status bar says the print was stopped and the PDF file's folder stays empty. A second print
# is stopped by a click on 取消 alike; a preview of the page is stopped by its 取消 alike and stays
# until its 关闭; the program goes on and quits cleanly.
#   PrintCancelE2E.sh <lumdex-viewer> <Line.dwg> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/RunSetup.sh"
viewer=$1 line=$2 work=$3
run_folder "$work" home/.config out
export LUMDEX_UPDATE_HOST=127.0.0.1:1
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" LC_ALL=C.UTF-8
export LUMDEX_RESPONDER="$work/answers" LUMDEX_RESPONDER_LOG="$work/questions"
export LUMDEX_SHELL_RECORD="$work/shell.record"
# The program in a tree of its own (a hard link keeps its own path, from which it finds its data;
# a copy where links cannot be made), so that the page set-up's PlotConfig.ini is this run's.
data="$(dirname "$viewer")/../share/lumdex"
mkdir -p "$work/tree/bin" "$work/tree/share"
ln "$viewer" "$work/tree/bin/lumdex-viewer" 2>/dev/null || cp "$viewer" "$work/tree/bin/lumdex-viewer"
ln -s "$(realpath "$data")" "$work/tree/share/lumdex"
viewer="$work/tree/bin/lumdex-viewer"
pid=
# place, wait_for, focus, visible_window; screen_text, text_holds, wait_settled.
source "$(dirname "${BASH_SOURCE[0]}")/MapPlaces.sh"
source "$(dirname "${BASH_SOURCE[0]}")/ScreenText.sh"
tab=$'\t'
pdf=$work/out/line.pdf

# Each print: the page set-up (PDF device, ARCH E, extents fitted and centred), then the file.
setup="OK${tab}1143=DWG To PDF.pc3${tab}1135=ARCH E (36.00 x 48.00 Inches)${tab}1148=充满"
setup+="${tab}1259=1${tab}1258=1"
printf '%s\n' "$setup" "OK${tab}$pdf" "$setup" "OK${tab}$pdf" "$setup${tab}1003=1" >"$work/answers"
: >"$work/questions"
LUMDEX_OUTPUT_LOG="$work/output.log" LUMDEX_UI_MAP="$work/map" "$viewer" "$line" \
  2>"$work/viewer.err" &
pid=$!
wait_for '[[ -s "$work/map" ]] && grep -q "^view" "$work/map" && grep -q "^status" "$work/map"'
read -r vleft vtop vright vbottom < <(place view "$work/map") || fail "no view"
read -r sleft stop sright sbottom < <(place status "$work/map") || fail "no status bar"
wait_settled
status_crop="$((sright - sleft))x$((sbottom - stop))+$sleft+$stop"

# The status window of the print running now, if shown: its place (left top right bottom).
status_window() {
  local window
  window=$(visible_window "$pid" 正在打印) || return 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "$X $Y $((X + WIDTH)) $((Y + HEIGHT))"
}
# The status bar's text pane, read in Chinese in its first 300 pixels.
status_text() { # name
  ocr_languages=chi_sim screen_text "$1" "$sleft" "$stop" $((sleft + 300)) "$sbottom"
}
# Starts a print by Ctrl+P (a key pressed before the view has the focus is lost) and waits for
# its status window and the first counted tiles on the status bar.
start_print() { # name
  local answered
  answered=$(grep -c . "$work/questions" || true)
  focus "$pid"
  local asked=
  for _ in $(seq 10); do
    xdotool mousemove $(((vleft + vright) / 2)) $(((vtop + vbottom) / 2)) click 1
    xdotool key ctrl+p
    for _ in $(seq 10); do
      (($(grep -c . "$work/questions" || true) > answered)) && asked=1 && break 2
      sleep 0.2
    done
  done
  [[ -n $asked ]] || fail "$1: Ctrl+P asked nothing"
  wait_for 'box=$(status_window)'
  read -r bleft btop bright bbottom <<<"$box"
  wait_settled "$((bright - bleft))x$((bbottom - btop))+$bleft+$btop"
  local shown
  for _ in $(seq 20); do
    shown=$(ocr_languages=chi_sim screen_text "$1-window" $box block)
    text_holds "$shown" "正在打印" 1 && break
    sleep 0.3
  done
  text_holds "$shown" "正在打印" 1 || fail "$1: the status window reads \"$shown\""
  local name=$1
  wait_for 'text_holds "$(status_text "$name-meter")" "处理文档已完成" 2'
  # The status bar goes on counting: its pane is repainted with another count.
  import -window root -crop "$status_crop" +repage "$work/$name-status-a.png"
  wait_for '[[ $(import -window root -crop "$status_crop" +repage png:- |
    compare -metric AE "$work/$name-status-a.png" - null: 2>&1 || true) != 0 ]]'
  [[ ! -e $pdf ]] || fail "$1: the file was written before the print was stopped"
}
# After the stop: the status window gone, the status bar's word, no file of the job.
check_stopped() { # name
  local name=$1
  wait_for '! status_window >/dev/null'
  wait_for 'text_holds "$(status_text "$name-stopped")" "打印已取消" 1'
  grep -q "^打印已取消，没有输出任何页面$" "$work/output.log" ||
    fail "$1: the command window lacks the stop"
  [[ -z $(ls -A "$work/out") ]] || fail "$1: the job left $(ls -A "$work/out")"
  ! grep -q "^MessageBox" "$work/questions" || fail "$1: a box was shown: $(cat "$work/questions")"
  kill -0 "$pid" 2>/dev/null || fail "$1: the program ended"
}

start_print escape
xdotool key Escape
check_stopped escape
: >"$work/output.log"

# The second print, stopped by the mouse on its 取消 (the window's template: 190 x 66 dialog
# units, the button from 70 to 120 across and 45 to 59 down), read first.
start_print button
button="$((bleft + (bright - bleft) * 70 / 190)) $((btop + (bbottom - btop) * 45 / 66))"
button+=" $((bleft + (bright - bleft) * 120 / 190)) $((btop + (bbottom - btop) * 59 / 66))"
read -r cleft ctop cright cbottom <<<"$button"
label=$(pixel_text cancel-button $((cleft + 3)) $((ctop + 3)) $((cright - 3)) $((cbottom - 3)))
text_holds "$label" "取消" 0 || fail "the status window's button reads \"$label\""
xdotool mousemove $(((cleft + cright) / 2)) $(((ctop + cbottom) / 2)) click 1
check_stopped button

# A preview of the same page (the page set-up's preview button, 1003) draws it under the same
# status window and meter; its 取消 stops it, the preview stays with its tool bar and writes
# nothing, and its 关闭 brings the drawing back.
start_print preview
button="$((bleft + (bright - bleft) * 95 / 190)) $((btop + (bbottom - btop) * 52 / 66))"
read -r cx cy <<<"$button"
xdotool mousemove "$cx" "$cy" click 1
wait_for '! status_window >/dev/null'
[[ -z $(ls -A "$work/out") ]] || fail "the preview wrote $(ls -A "$work/out")"
kill -0 "$pid" 2>/dev/null || fail "the program ended in the preview"
# The preview paints its tool bar again once the status window has gone.
wait_settled
bar_bottom=$((vtop + 30))
bar=$(screen_text previewbar "$vleft" "$vtop" "$vright" "$bar_bottom")
text_holds "$bar" "关闭" 0 || fail "the stopped preview's tool bar reads \"$bar\""
# 关闭 is the bar's last button (one page: no page buttons): the last run of dark text columns
# (gaps of 8 pixels or more between words) on the bar's grey.
read -r from to < <(convert "$work/previewbar.png" -colorspace Gray -threshold 20% -negate \
  -filter Box -scale "$((vright - vleft))x1!" txt:- | awk -F'[,: ()]+' '
    BEGIN { start = -1 }
    NR > 1 {
      if ($3 > 0) { if (start < 0) start = $1; last = $1; gap = 0 }
      else if (start >= 0 && ++gap >= 8) { print start, last; start = -1 }
    }
    END { if (start >= 0) print start, last }' | tail -1) ||
  fail "no buttons on the preview's tool bar"
close=$((vleft + (from + to) / 2))
xdotool mousemove "$close" $(((vtop + bar_bottom) / 2)) click 1
wait_for '! text_holds "$(screen_text previewbar-closed "$vleft" "$vtop" "$vright" "$bar_bottom")" \
  "关闭" 0'
kill -0 "$pid" 2>/dev/null || fail "the program ended closing the preview"

# The program takes input again: the typed QUIT ends it (typed again while keys are lost before
# the command window has the focus).
read -r _ ptop pright pbottom < <(place prompt "$work/map") || fail "no prompt"
for _ in $(seq 5); do
  xdotool mousemove $((pright + 30)) $(((ptop + pbottom) / 2)) click 1
  xdotool type --delay 30 QUIT
  xdotool key Return
  for _ in $(seq 25); do
    kill -0 "$pid" 2>/dev/null || break 2
    sleep 0.2
  done
done
wait "$pid" || fail "QUIT ended the program with $?"
pid=
rm -rf "$work"
echo "e2e print cancel: passed"
