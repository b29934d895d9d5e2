#!/usr/bin/env bash
# End to end, the browser's batch conversion and a refused drawing, under a virtual display.
# The browser's context menu offers the four conversions; the version conversion is opened by the
# mouse from the 工具 menu with a release-2004 drawing selected, started into a target folder, and
# its row reads "成功" while the target is a release-2000 drawing. Then, each window closed by the
# typed command CLOSE, the browser's context menu converts the drawing to a picture (a PNG of the
# chosen size with ink) and, with a release-2018 drawing selected too, to PDF files: Line.dwg's
# file has a page of the chosen paper for model space alone (its two sheets draw nothing), and
# the rows read "成功" and "!!!失败!!!"; where the mouse rests on a row its whole remark shows: the
# sheets left out, and for the refused drawing, in Chinese, the release as newer than the program
# reads, by the file's name. A release-2018 drawing that cannot be opened at start shows a box naming the
# release as newer than the program reads (not as damage), over the main window, which stays with
# the browser.
#   ConversionE2E.sh <lumdex-viewer> <corpus> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/RunSetup.sh"
viewer=$1 corpus=$2 work=$3
run_folder "$work" source target pictures pdfs
export LUMDEX_UPDATE_HOST=127.0.0.1:1
export LUMDEX_SHELL_RECORD="$work/shell.record" LC_ALL=C.UTF-8
pid=
# place, centre, wait_for; screen_text, text_holds, text_place.
source "$(dirname "${BASH_SOURCE[0]}")/MapPlaces.sh"
source "$(dirname "${BASH_SOURCE[0]}")/ScreenText.sh"
tab=$'\t'

# A start with a fresh profile whose last folder is the source folder; the answers, one a line,
# come from the arguments after the drawing (empty for none); without answers nothing is
# answered for the user.
start() { # name drawing answers...
  local name=$1 drawing=$2
  shift 2
  mkdir -p "$work/$name/.config/Quenrix"
  # Pictures: PNG (ImageType 2) of 400 x 300 on black; PDF files: A4 (PdfPaperType 4) landscape.
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenrix\\Plenvo Plus\\Folders]\n"LastDir"="%s"\n\n[HKEY_CURRENT_USER\\Software\\Quenrix\\Plenvo Plus\\Convert]\n"ImageType"=dword:00000002\n"ImageWidth"=dword:00000190\n"ImageHeight"=dword:0000012c\n"PdfPaperType"=dword:00000004\n"PdfPaperDirect"=dword:00000000\n' \
    "$work/source" >"$work/$name/.config/Quenrix/registry.reg"
  local answers=()
  if (($#)); then
    printf '%s\n' "$@" >"$work/$name.answers"
    : >"$work/$name.questions"
    answers=(LUMDEX_RESPONDER="$work/$name.answers" LUMDEX_RESPONDER_LOG="$work/$name.questions")
  fi
  env HOME="$work/$name" XDG_CONFIG_HOME="$work/$name/.config" "${answers[@]}" \
    LUMDEX_OUTPUT_LOG="$work/$name.log" LUMDEX_UI_MAP="$work/$name.map" \
    "$viewer" ${drawing:+"$drawing"} 2>"$work/$name.err" &
  pid=$!
}
quit() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

cp "$corpus/libredwg/2004/Line.dwg" "$work/source/Line.dwg"
cp "$corpus/libredwg/example_2018.dwg" "$work/source/example_2018.dwg"
# The browser's context menu (answered with nothing), then the conversion list's, the target
# folder and the summary; then for the picture and the PDF file the browser's context menu's
# command and the same.
start convert "" "" "开始转换(&S)" "OK${tab}$work/target" OK \
  "图纸转换为图片(&I)..." "开始转换(&S)" "OK${tab}$work/pictures" OK \
  "图纸转换为PDF(&P)..." "开始转换(&S)" "OK${tab}$work/pdfs" OK
wait_for '[[ -s $work/convert.map ]] && grep -q "^tile\.Line\.dwg" "$work/convert.map"'
focus "$pid"
read -r x y < <(centre tile.Line.dwg "$work/convert.map")
xdotool mousemove "$x" "$y" click 1
xdotool click 3
wait_for 'grep -q "^Menu" "$work/convert.questions"'
for item in "图纸版本转换(&V)..." "图纸转换为图片(&I)..." "图纸转换为DWF(&D)..." "图纸转换为PDF(&P)..."; do
  grep -qF "$item" "$work/convert.questions" || fail "the browser's context menu lacks $item"
done
# The menu bar's menus, opened one after another by the mouse until one offers the version
# conversion (the 工具 menu), which is then clicked.
read -r left top right bottom < <(place menu "$work/convert.map") || fail "no menu bar"
# The open menu: a visible window of the program just below the bar.
menu_window() {
  local window
  for window in $(xdotool search --pid "$pid" --onlyvisible --name '' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    ((Y > top && Y <= bottom + 12 && HEIGHT > 60 && WIDTH < 500)) &&
      echo "$X $Y $((X + WIDTH)) $((Y + HEIGHT))" && return 0
  done
  return 1
}
item=
while read -r from to; do
  xdotool mousemove $((left + (from + to) / 2)) $(((top + bottom) / 2)) click 1
  wait_for 'menu=$(menu_window)'
  wait_settled
  read -r mleft mtop mright mbottom <<<"$menu"
  if text_holds "$(ocr_languages=chi_sim screen_text menu.$from $menu block)" "图纸版本转换" 1; then
    item=$(menu_item_place tools "图纸版本转换" 1 "$mleft" "$mtop" "$mright" "$mbottom") ||
      fail "no version conversion in the menu"
    break
  fi
  xdotool key Escape
  wait_for '! menu_window >/dev/null'
done < <(ink_items menubar "$left" "$top" $((left + 500)) "$bottom" across)
[[ -n $item ]] || fail "no menu offers the version conversion"
xdotool mousemove ${item% *} ${item#* } click 1
# The conversion window lists the selected drawing; its context menu starts the run.
wait_for 'grep -q "^convert\.row\.0" "$work/convert.map"'
grep -qF "创建导出视图" "$work/convert.log" || fail "no conversion window was made"
read -r x y < <(centre convert.row.0 "$work/convert.map")
xdotool mousemove "$x" "$y" click 1
xdotool click 3
wait_for '[[ -s $work/target/Line.dwg ]] && grep -q "^MessageBox" "$work/convert.questions"'
grep -qF "文件转换完成！其中转换成功<1>个，转换失败<0>个！" "$work/convert.questions" ||
  fail "the summary reads $(grep "^MessageBox" "$work/convert.questions")"
[[ $(head -c 6 "$work/target/Line.dwg") == AC1015 ]] || fail "the target is no release-2000 drawing"
# The result, as the screen shows it: the row's name and status, each read in its own cell, so
# that the long folder and target paths beside them play no part.
sleep 1
wait_for 'grep -q "^convert\.cell\.0\.3${tab}" "$work/convert.map"'
# The name is read in the cell's first 80 pixels: OCR misreads a short name in a wide empty cell.
read -r left top right bottom < <(place convert.cell.0.0 "$work/convert.map")
name=$(screen_text name "$left" "$top" $((left + 80)) "$bottom")
text_holds "$name" "Line.dwg" 1 || fail "the name cell reads \"$name\""
# The status of a row of the conversion window shown (row 0 unless given), read in its own cell
# (the faint glyphs on the selection's colour stretched to black and white).
row_state() { # name [row [state]]
  local row=${2:-0} state
  wait_for "grep -q \"^convert\\.cell\\.$row\\.3${tab}\" \"\$work/convert.map\""
  read -r left top right bottom < <(place "convert.cell.$row.3" "$work/convert.map")
  state=$(pixel_text "$1" "$left" "$top" "$right" "$bottom" stretch)
  text_holds "$state" "${3:-成功}" 0 || fail "the $1 status cell reads \"$state\""
}
row_state state

# The window is closed by the typed command CLOSE; the browser's tab brings the drawing back, and
# its context menu opens the conversion window (answered), whose list's context menu starts it.
tab_shown() { grep -qP "^\Qtab.$1\E\t" "$work/convert.map"; }
summaries() { grep -c "^MessageBox.*文件转换完成！" "$work/convert.questions"; }
convert_again() { # window title, summaries before, [another tile selected too]
  read -r _ ptop pright pbottom < <(place prompt "$work/convert.map") || fail "no prompt"
  xdotool mousemove $((pright + 30)) $(((ptop + pbottom) / 2)) click 1
  sleep 0.3
  xdotool type --delay 30 CLOSE
  xdotool key Return
  wait_for '! grep -q "^tab\.批量转换" "$work/convert.map"'
  read -r x y < <(centre "tab.图纸文件列表" "$work/convert.map")
  xdotool mousemove "$x" "$y" click 1
  wait_for 'grep -q "^tile\.Line\.dwg" "$work/convert.map"'
  read -r x y < <(centre tile.Line.dwg "$work/convert.map")
  xdotool mousemove "$x" "$y" click 1
  if [[ -n ${3:-} ]]; then
    read -r x y < <(centre "tile.$3" "$work/convert.map")
    xdotool mousemove "$x" "$y" keydown ctrl click 1 keyup ctrl
  fi
  xdotool click 3
  wait_for "tab_shown '$1' && grep -q '^convert\.row\.0' \"\$work/convert.map\""
  read -r x y < <(centre convert.row.0 "$work/convert.map")
  xdotool mousemove "$x" "$y" click 1
  xdotool click 3
  wait_for "((\$(summaries) > $2))"
  sleep 1
}
convert_again "批量转换[ 转换为图片 ]" 1
png=$work/pictures/Line.png
[[ $(identify -format "%m %w %h" "$png" 2>/dev/null) == "PNG 400 300" ]] ||
  fail "the picture is $(identify "$png" 2>&1)"
# Light ink on black: the line.
ink=$(convert "$png" -colorspace Gray -threshold 50% -format "%[fx:int(mean * w * h)]" info:)
((ink > 100)) || fail "the picture has $ink pixels of ink"
row_state picture-state
convert_again "批量转换[ 转换为PDF ]" 2 example_2018.dwg
grep -qF "文件转换完成！其中转换成功<1>个，转换失败<1>个！" "$work/convert.questions" ||
  fail "the PDF summary reads $(grep "^MessageBox" "$work/convert.questions" | tail -1)"
pdf=$work/pdfs/Line.pdf
pdfinfo "$pdf" >/dev/null 2>&1 || fail "no PDF file: $(ls "$work/pdfs")"
[[ ! -e $work/pdfs/example_2018.pdf ]] || fail "the refused drawing has a PDF file"
read -r pw ph < <(pdfinfo "$pdf" | awk '/^Page size:/ { print $3, $5 }')
awk -v w="$pw" -v h="$ph" 'BEGIN { exit !((w - 841.9)^2 < 1 && (h - 595.3)^2 < 1) }' ||
  fail "a PDF page of $pw x $ph pts"
# Model space only: the drawing's two paper layouts draw nothing. Its page holds the line.
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
((pages == 1)) || fail "$pages PDF pages"
pdftoppm -r 100 -f 1 -l 1 -png -singlefile "$pdf" "$work/pdf-page"
ink=$(convert "$work/pdf-page.png" -colorspace Gray -threshold 60% -negate \
  -format "%[fx:int(mean * w * h)]" info:)
((ink > 300)) || fail "the PDF's first page has $ink pixels of ink"
# The rows by the names their first cells show.
wait_for 'grep -q "^convert\.cell\.1\.0${tab}" "$work/convert.map"'
read -r left top right bottom < <(place convert.cell.0.0 "$work/convert.map")
line_row=0 refused_row=1
text_holds "$(screen_text row0-name "$left" "$top" $((left + 120)) "$bottom")" "Line.dwg" 1 ||
  line_row=1 refused_row=0
row_state pdf-state $line_row
row_state pdf-refused-state $refused_row "失败"
# A tip of the program near the mouse (a small window that is neither the main window nor a box).
tip_window() { # x y
  local window
  for window in $(xdotool search --pid "$pid" --onlyvisible --name '' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    ((X >= $1 - 40 && X <= $1 + 60 && Y >= $2 && Y <= $2 + 80 && HEIGHT < 160)) &&
      echo "$X $Y $((X + WIDTH)) $((Y + HEIGHT))" && return 0
  done
  return 1
}
# The tip of a row, where the mouse rests on its name; its text read as a block.
row_tip() { # name row
  local left top right bottom x y tip
  read -r left top right bottom < <(place "convert.cell.$2.0" "$work/convert.map")
  x=$((left + 40)) y=$(((top + bottom) / 2))
  xdotool mousemove $((x + 30)) $((y + 200))
  wait_for '! tip_window "$x" "$y" >/dev/null'
  xdotool mousemove "$x" "$y"
  wait_for 'tip=$(tip_window "$x" "$y")'
  read -r left top right bottom <<<"$tip"
  wait_settled "$((right - left))x$((bottom - top))+$left+$top"
  screen_text "$1" $tip block
}
tip=$(row_tip line-tip $line_row)
text_holds "$tip" "2个没有内容的布局" 1 && text_holds "$tip" "Layout2" 1 ||
  fail "Line.dwg's tip reads \"$tip\""
tip=$(row_tip refused-tip $refused_row)
# Its three lines whole, to the reason's last words (OCR reads the tip's small full-width marks
# as ASCII ones).
for words in "读取文件[example_2018.dwg]发生错误:" \
  "该图纸是AutoCAD2018版本(AC1032)的文件，比本程序能读取的最新版本AutoCAD2013更新" \
  "请在原软件中另存为AutoCAD2013或更早的版本后再打开"; do
  text_holds "$tip" "$words" 3 || fail "the refused row's tip reads \"$tip\", not \"$words\""
done
[[ $tip != *"$work"* && $tip != *"/source/"* ]] || fail "the tip names the path: \"$tip\""
quit

# A drawing of a newer release, with no answers: a box over the main window says so; after 确定
# the main window stays with the browser.
start refused "$corpus/libredwg/example_2018.dwg"
# The place (left top right bottom) of a message box: a small visible window of the program (the
# start's picture is higher).
message_box() {
  local window
  for window in $(xdotool search --pid "$pid" --onlyvisible --name . 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    ((WIDTH > 100 && WIDTH < 700 && HEIGHT > 40 && HEIGHT < 200)) &&
      echo "$X $Y $((X + WIDTH)) $((Y + HEIGHT))" && return 0
  done
  return 1
}
wait_for 'box=$(message_box)'
wait_settled
box=$(message_box) || fail "the message box went"
message=$(screen_text message $box block)
# The release is named in Chinese as newer than the program reads; no damage is blamed.
text_holds "$message" "该图纸是AutoCAD 2018版本" 3 || fail "the box names no release: \"$message\""
text_holds "$message" "比本程序能读取的最新版本" 2 || fail "the box reads \"$message\""
text_holds "$message" "损坏" 0 && fail "the box blames damage: \"$message\""
# The engine's words follow as the detail.
text_holds "$message" "Invalid file version: AC1032" 2 || fail "the box names no cause: \"$message\""
# Not a black screen: the main window is up behind the box.
import -window root "$work/behind.png"
lit=$(convert "$work/behind.png" -colorspace Gray -format "%[fx:mean]" info:)
awk -v m="$lit" 'BEGIN { exit !(m > 0.1) }' || fail "the screen behind the message is dark ($lit)"
read -r left top right bottom <<<"$box"
xdotool mousemove $((right - 40)) $((bottom - 20)) click 1
wait_for 'grep -q "^tile\.Line\.dwg" "$work/refused.map" && ! message_box >/dev/null'
kill -0 "$pid" 2>/dev/null || fail "the program ended"
quit
rm -rf "$work"
echo "e2e conversion: passed"
