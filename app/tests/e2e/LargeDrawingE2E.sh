#!/usr/bin/env bash
# End to end, read off the X screen: a large synthetic drawing given on the command line. Before
# its read ends, the main window is on the screen with the read's progress bar and per cent in the
# status bar, and the command window echoes what is typed into it; Esc stops the read and leaves
# no document. Handed over again, its first drawing keeps the window answering (typed input is
# echoed and put off) until it is drawn. "-s<path>" with "-exit" still saves a drawing read so.
# A 2013 DWG drawn by the pool's threads: while the user interface's thread waits for them, the
# window repaints what another window uncovered, the status bar counts the entities drawn, and Esc
# stops the open; handed over again, the menu bar's menu opens and its 关闭 stops the open.
# The test holds the read (at 30 per cent), the first drawing and its threads' part while the
# files that LUMDEX_READ_HOLD, LUMDEX_DRAW_HOLD and LUMDEX_THREADS_HOLD name exist, so that it never
# races the open.
#   LargeDrawingE2E.sh <lumdex-viewer> <synthetic-dxf.sh> <lumdex-dwgconvert> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/RunSetup.sh"
viewer=$1 generator=$2 converter=$3 work=$4
run_folder "$work" home/.config/Quenrix empty
# A fresh profile whose browser shows an empty folder.
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenrix\\Plenvo Plus\\Folders]\n"LastDir"="%s"\n' \
  "$work/empty" >"$work/home/.config/Quenrix/registry.reg"
export LUMDEX_UPDATE_HOST=127.0.0.1:1
export LUMDEX_SHELL_RECORD="$work/shell.record" HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config" LC_ALL=C.UTF-8
pid=
# place, wait_for, focus; screen_text, text_holds.
source "$(dirname "${BASH_SOURCE[0]}")/MapPlaces.sh"
source "$(dirname "${BASH_SOURCE[0]}")/ScreenText.sh"

# 20,000 lines, circles and texts; the entities alone, as an old file's.
big=$work/big.dxf
bash "$generator" --entities-only 20000 "$big"

# The status bar's text, read in Chinese in its first 500 pixels.
status_text() { # name
  local left top right bottom
  read -r left top right bottom < <(place status "$work/map") || fail "no status bar"
  ocr_languages=chi_sim screen_text "$1" "$left" "$top" $((left + 500)) "$bottom"
}
# The light pixels of the status bar's progress pane (its bar's groove and chunk; the idle pane
# is the bar's dark ground).
progress_pixels() { # name
  local left top right bottom
  read -r left top right bottom < <(place progress "$work/map") || fail "no progress pane"
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
    "$work/$1.png"
  convert "$work/$1.png" -colorspace Gray -threshold 60% -format "%[fx:round(mean*w*h)]" info:
}
# Types the words and Enter into the command window's input line.
type_command() { # words
  local left top right bottom
  read -r left top right bottom < <(place prompt "$work/map") || fail "no prompt"
  focus "$pid"
  xdotool mousemove $((right + 120)) $(((top + bottom) / 2)) click 1
  xdotool type --delay 60 "$1"
  xdotool key Return
}
# The command window's lines as the screen shows them, in their first 400 pixels.
output_text() { # name
  local left top right bottom
  read -r left top right bottom < <(place output "$work/map") || fail "no command window"
  ocr_languages=chi_sim screen_text "$1" $((left + 1)) "$top" $((left + 400)) "$bottom" block
}

# 1. The read waits at 30 per cent: the window is there, with the bar and the per cent.
touch "$work/hold-read" "$work/hold-draw"
LUMDEX_READ_HOLD="$work/hold-read" LUMDEX_DRAW_HOLD="$work/hold-draw" LUMDEX_UI_MAP="$work/map" \
  LUMDEX_OUTPUT_LOG="$work/output.log" "$viewer" "$big" 2>"$work/viewer.err" &
pid=$!
wait_for 'grep -qs "打开文件<$big>" "$work/output.log" && grep -qsP "^progress\t" "$work/map"'
wait_for 'xdotool search --pid "$pid" --onlyvisible --name "^Tuvexa" >/dev/null'
wait_for '(($(progress_pixels bar) > 1000))'
wait_for 'status=$(status_text reading) && text_holds "$status" "正在打开图纸：已完成30%，按Esc键取消" 4'
grep -q "^当前打开的图纸是" "$work/output.log" && fail "the read ended despite its hold"

# 2. Typed input is echoed meanwhile, on the screen as in the log (once the splash, which takes the
# focus when it goes, has gone: the main window is the program's one visible window).
wait_for '[[ $(xdotool search --pid "$pid" --onlyvisible --name . 2>/dev/null | wc -l) == 1 ]]'
type_command xyz
wait_for 'grep -qx "\*无效的命令\*" "$work/output.log"'
grep -qx "命令：xyz" "$work/output.log" || fail "the command window did not echo the input"
wait_for 'text_holds "$(output_text typed)" "无效的命令" 2'
grep -q "^当前打开的图纸是" "$work/output.log" && fail "the read ended before the echo was seen"

# 3. Esc stops the read: no document, no box, the command window says so, the program goes on.
focus "$pid"
xdotool key Escape
wait_for 'grep -qxF "已取消打开图纸<$big>" "$work/output.log"'
wait_for '(($(progress_pixels idle) < 700))'
grep -qs "^tab\.big\.dxf" "$work/map" && fail "the cancelled drawing has a window"
kill -0 "$pid" 2>/dev/null || fail "the program ended with the cancel"
grep -q "^当前打开的图纸是" "$work/output.log" && fail "the cancelled read opened the drawing"

# 4. Handed over again without the read's hold: the drawing is read, then its first drawing waits
# serving the window; typed input is echoed and put off until the drawing is there.
rm -f "$work/hold-read"
timeout 60 "$viewer" "$big" || fail "the hand-over ended with $?"
wait_for 'grep -q "^当前打开的图纸是<AutoCAD R11/R12>版本文件" "$work/output.log"'
wait_for 'grep -qsP "^tab\.big\.dxf\t" "$work/map" && grep -qsP "^view\t" "$work/map"'
wait_for 'text_holds "$(status_text drawing)" "正在绘制图形，按Esc键取消打开" 4'
type_command xyz
wait_for 'grep -qx "正在打开图纸，命令未执行" "$work/output.log"'
wait_for 'text_holds "$(output_text put-off)" "正在打开图纸，命令未执行" 3'
text_holds "$(status_text still-drawing)" "正在绘制图形" 2 || fail "the drawing ended before"
# Let go: the drawing is drawn (white ink on the black model background).
rm -f "$work/hold-draw"
ink() {
  local left top right bottom
  read -r left top right bottom < <(place view "$work/map") || fail "no view"
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
    "$work/drawn.png"
  convert "$work/drawn.png" -fill white +opaque black -format "%[fx:round(mean*w*h)]" info:
}
wait_for '(($(ink) > 2000))'
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=

# 5. "-s" saves a drawing read on the worker, "-exit" ends the program after it.
small=$work/small.dxf
bash "$generator" --entities-only 300 "$small"
timeout 120 "$viewer" -r "$small" "-s$work/saved.dwg" -exit 2>"$work/save.err" ||
  fail "the save ended with $?"
[[ $(head -c 4 "$work/saved.dwg") == AC10 ]] || fail "no drawing was saved"
# 6. A 2013 DWG whose first drawing runs on the pool's threads, held while the user interface's
# thread waits for them.
threads=$work/threads.dwg
bash "$generator" 20000 "$work/threads.dxf"
"$converter" "$work/threads.dxf" "$threads" --release 2013 >/dev/null 2>&1 ||
  fail "no DWG was made for the threads"
rm -f "$work/map"
touch "$work/hold-threads"
LUMDEX_THREADS_HOLD="$work/hold-threads" LUMDEX_UI_MAP="$work/map" LUMDEX_OUTPUT_LOG="$work/threads.log" \
  "$viewer" "$threads" 2>"$work/threads.err" &
pid=$!
wait_for 'grep -qsP "^tab\.threads\.dwg\t" "$work/map" && grep -qsP "^view\t" "$work/map"'
# The drawing's own figure: the bar, and the entities drawn in the status bar.
wait_for '(($(progress_pixels drawn) > 1000))'
wait_for 'text_holds "$(status_text counted)" "正在绘制图形：已绘制" 4'
# A window over the command window, then gone: what it uncovered is painted again at once.
read -r left top right bottom < <(place output "$work/map") || fail "no command window"
convert -size $((right - left))x$((bottom - top)) xc:red "$work/red.png"
red_share() {
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
    "$work/$1.png"
  convert "$work/$1.png" -fill black +opaque red -fill white -opaque red \
    -format "%[fx:round(mean*100)]" info:
}
display -geometry "+$left+$top" "$work/red.png" &
cover=$!
wait_for '(($(red_share covered) > 90))'
kill "$cover"
wait "$cover" 2>/dev/null || true
cover=
repainted=
for _ in $(seq 10); do
  sleep 0.1
  if (($(red_share uncovered) < 10)); then
    repainted=yes
    break
  fi
done
[[ -n $repainted ]] || fail "the uncovered command window was not painted within a second"
# Esc stops the open: no document, the command window says so, the program goes on.
focus "$pid"
xdotool key Escape
wait_for 'grep -qxF "已取消打开图纸<$threads>" "$work/threads.log"'
wait_for '! grep -qsP "^tab\.threads\.dwg\t" "$work/map"'
kill -0 "$pid" 2>/dev/null || fail "the program ended with the cancel"
# Handed over again, held as before: a click on the menu bar opens the 文件 menu within 0.3 s
# while the threads' drawing waits, and its 关闭 stops the open as a close does.
timeout 60 "$viewer" "$threads" || fail "the hand-over ended with $?"
wait_for 'grep -qsP "^tab\.threads\.dwg\t" "$work/map"'
wait_for 'text_holds "$(status_text held)" "正在绘制图形：已绘制" 4'
read -r left top right bottom < <(place menu "$work/map") || fail "no menu bar"
menu_window() {
  local window
  for window in $(xdotool search --pid "$pid" --onlyvisible --name '' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" || continue
    ((Y > top && Y <= bottom + 12 && HEIGHT > 60 && WIDTH < 500)) &&
      echo "$X $Y $((X + WIDTH)) $((Y + HEIGHT))" && return 0
  done
  return 1
}
focus "$pid"
read -r from to < <(ink_items menubar "$left" "$top" $((left + 500)) "$bottom" across) ||
  fail "no menu in the menu bar"
xdotool mousemove $((left + (from + to) / 2)) $(((top + bottom) / 2)) click 1
menu=
for _ in $(seq 15); do
  menu=$(menu_window) && break
  sleep 0.02
done
[[ -n $menu ]] || fail "the menu did not open within 0.3 s of the click during the drawing"
read -r mleft mtop mright mbottom <<<"$menu"
wait_settled "$((mright - mleft))x$((mbottom - mtop))+$mleft+$mtop"
item=$(menu_item_place file "关闭" 1 "$mleft" "$mtop" "$mright" "$mbottom")
xdotool mousemove ${item% *} ${item#* } click 1
wait_for '(($(grep -cxF "已取消打开图纸<$threads>" "$work/threads.log") == 2))'
wait_for '! grep -qsP "^tab\.threads\.dwg\t" "$work/map"'
kill -0 "$pid" 2>/dev/null || fail "the program ended with the close"
rm -f "$work/hold-threads"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=

rm -rf "$work"
echo "e2e large drawing: passed"
