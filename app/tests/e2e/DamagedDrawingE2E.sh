#!/usr/bin/env bash
# End to end, read off the X screen: damaged drawings in the window. A copy of example_2004.dwg
# with 16 bytes of its object map and of its last objects page changed is offered for recovery in
# a Chinese box; 是 opens it with its entities drawn, the command window ends with the recover's
# Chinese sum of what it lost and rebuilt, and the status bar says it was recovered; a double
# click on it opens the report, the sum first, whose list scrolls to the last of the engine's
# findings. Handed over to the running copy, a DXF whose TEXT height line was split opens, its
# command window ends with the sum of what was lost by kind and names the lost TEXT; a DXF cut
# short, handed over, is offered for recovery and opens recovered; and a 2013 drawing's release
# line names 2013.
#   DamagedDrawingE2E.sh <lumdex-viewer> <corpus> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/RunSetup.sh"
viewer=$1 corpus=$2 work=$3
run_folder "$work" home/.config/Quenrix empty
# A fresh profile whose browser shows an empty folder: nothing else moves on the screen.
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenrix\\Plenvo Plus\\Folders]\n"LastDir"="%s"\n' \
  "$work/empty" >"$work/home/.config/Quenrix/registry.reg"
export LUMDEX_UPDATE_HOST=127.0.0.1:1
export LUMDEX_SHELL_RECORD="$work/shell.record" HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config" LC_ALL=C.UTF-8
pid=
# place, centre, wait_for, focus; screen_text, text_holds.
source "$(dirname "${BASH_SOURCE[0]}")/MapPlaces.sh"
source "$(dirname "${BASH_SOURCE[0]}")/ScreenText.sh"
# The screen above the status bar, whose icon pane may blink under a box.
wait_still() { wait_settled 1280x990+0+0; }

# The damaged copies, made from the corpus: 16 bytes inverted in the object map's page and in the
# last page of the objects; the TEXT's height "5.0" (line 1850) split over two lines.
damaged=$work/damaged_2004.dwg
cp "$corpus/libredwg/example_2004.dwg" "$damaged"
chmod u+w "$damaged"
for at in 0x2C5B1 0x2BCD8; do
  perl -e 'open my $f, "+<", $ARGV[0] or die; binmode $f; my $at = hex $ARGV[1]; seek $f, $at, 0;
    read $f, my $b, 16; seek $f, $at, 0; print $f ($b ^ ("\xFF" x 16)); close $f' "$damaged" "$at"
done
split=$work/split_2004.dxf
awk 'NR == 1850 { sub(/5\.0/, "5.\r\n0") } { print }' "$corpus/libredwg/sample_2004.dxf" >"$split"
cmp -s "$split" "$corpus/libredwg/sample_2004.dxf" && fail "the DXF copy is not split"

# The place (left top right bottom) of a message box: a small visible window of the program.
message_box() {
  local window
  for window in $(xdotool search --pid "$pid" --onlyvisible --name . 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    ((WIDTH > 100 && WIDTH < 700 && HEIGHT > 40 && HEIGHT < 260)) &&
      echo "$X $Y $((X + WIDTH)) $((Y + HEIGHT)) $window" && return 0
  done
  return 1
}
# The command window's lines as the screen shows them, read in its own rectangle.
output_text() { # name
  local left top right bottom
  read -r left top right bottom < <(place output "$work/map") || fail "no command window"
  screen_text "$1" "$left" "$top" "$right" "$bottom" block
}
# The drawn pixels of the drawing view (the model background is black).
ink() { # name
  local left top right bottom
  read -r left top right bottom < <(place view "$work/map") || fail "no view"
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$work/$1.png"
  convert "$work/$1.png" -fill white +opaque black -format "%[fx:round(mean*w*h)]" info:
}
# Fails unless a line of the command window holds the words: read as the screen shows it, from
# the last line up (the cursor keys scroll the window a line at a time), at most `steps` lines.
output_holds() { # name expected tolerance [steps]
  local left top right bottom read seen=
  read -r left top right bottom < <(place output "$work/map") || fail "no command window"
  focus "$pid"
  xdotool mousemove $((left + 40)) $((bottom - 8)) click 1
  xdotool key ctrl+End
  for step in $(seq "${4:-12}"); do
    wait_still
    read=$(output_text "$1.$step")
    seen+="$read | "
    text_holds "$read" "$2" "$3" && return 0
    xdotool key Up
  done
  fail "no line of the command window reads \"$2\": $seen"
}
# The message box's text once it reads the expected words, in $question, its window in $window.
# On a loaded machine the box can be mapped a while before its text is painted: read it again
# until its text shows.
read_question() { # name expected
  question=
  for _ in $(seq 20); do
    wait_for 'box=$(message_box)'
    wait_still
    read -r left top right bottom window < <(message_box) || continue
    question=$(ocr_languages=chi_sim screen_text "$1" "$left" "$top" "$right" "$bottom" block)
    text_holds "$question" "$2" 1 && return 0
    sleep 1
  done
  fail "the box reads \"$question\""
}
# Nobody answers for the user: the question is a real box on the screen.
LUMDEX_UI_MAP="$work/map" LUMDEX_OUTPUT_LOG="$work/output.log" "$viewer" "$damaged" \
  2>"$work/viewer.err" &
pid=$!
read_question question "图纸文件已损坏"
text_holds "$question" "是否尝试修复并打开？" 2 || fail "the box asks no recovery: \"$question\""
grep -qs "^tab\.damaged_2004\.dwg" "$work/map" && fail "the drawing opened before the answer"
# 是, the box's default button, by the keyboard.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key Return
wait_for 'grep -qsP "^view\t" "$work/map" && grep -qs "^tab\.damaged_2004\.dwg" "$work/map"'
wait_still
drawn=$(ink recovered)
((drawn > 2000)) || fail "the recovered drawing shows $drawn pixels"
# The recover's findings and summary went to the command window.
grep -q "^修复：.dwg file | File section \"AcDb:Handles\" has invalid data" "$work/output.log" ||
  fail "the command window lacks the recover's findings"
grep -qE "^修复完成：共发现 [0-9]+ 处错误，已修复 [0-9]+ 处$" "$work/output.log" ||
  fail "the command window lacks the recover's summary"
# The status bar's text, read in Chinese in its first 480 pixels.
status_text() { # name
  local left top right bottom
  read -r left top right bottom < <(place status "$work/map") || fail "no status bar"
  ocr_languages=chi_sim screen_text "$1" "$left" "$top" $((left + 480)) "$bottom"
}
# The status bar says so once the first drawing is done.
status_reads() { # name text mistakes
  local shown
  for _ in $(seq 60); do
    shown=$(status_text "$1")
    text_holds "$shown" "$2" "$3" && return 0
    sleep 0.5
  done
  fail "the status bar reads \"$shown\""
}
status_reads status "图纸已修复并打开，双击此处查看修复报告" 3
# The command window ends with the recover's sum in Chinese: what it lost and what it rebuilt.
for line in "修复结果：丢失 1 个对象，其记录已损坏，类型不明" \
  "修复结果：对象索引表（AcDb:Handles）已从对象重建" \
  "修复结果：对象数据（AcDb:AcDbObjects）中损坏的数据页已跳过"; do
  grep -qxF "$line" "$work/output.log" || fail "the command window lacks \"$line\""
done
[[ $(tail -1 "$work/output.log") == "修复结果：对象数据（AcDb:AcDbObjects）中损坏的数据页已跳过" ]] ||
  fail "the sum does not end the command window: $(tail -1 "$work/output.log")"
sum=$(ocr_languages=chi_sim output_text sum)
text_holds "$sum" "对象数据（AcDb:AcDbObjects）中损坏的数据页已跳过" 5 ||
  fail "the command window shows \"$sum\""
# The command window scrolls back to the engine's findings.
output_holds findings "修复：.dwg file | File section \"AcDb:AcDbObjects\" has invalid data" 6 24
# A double click on the status text opens the report: its list leads with the sum, the findings
# follow and it ends, scrolled to its end, with the last of them.
read -r left top right bottom < <(place status "$work/map") || fail "no status bar"
focus "$pid"
xdotool mousemove $((left + 80)) $(((top + bottom) / 2)) click --repeat 2 --delay 60 1
wait_for 'report=$(visible_window "$pid" 修复报告)'
# The lines of the dialog's list between two heights (per cent of the dialog's), read by OCR.
report_lines() { # name from to [languages]
  local width height
  import -window "$report" "$work/$1.png"
  read -r width height < <(identify -format "%w %h" "$work/$1.png")
  convert "$work/$1.png" \
    -crop "$((width * 70 / 100))x$((height * ($3 - $2) / 100))+$((width * 3 / 100))+$((height * $2 / 100))" \
    +repage -colorspace Gray -filter Catrom -resize 400% -bordercolor white -border 20 \
    "$work/$1.ocr.png"
  tesseract "$work/$1.ocr.png" - -l "${4:-chi_sim}" --psm 6 2>/dev/null | tr '\n' ' '
}
wait_for 'lead=$(report_lines report-top 2 20) &&
  text_holds "$lead" "修复结果：丢失 1 个对象，其记录已损坏，类型不明" 5'
text_holds "$lead" "修复结果：对象索引表（AcDb:Handles）已从对象重建" 6 ||
  fail "the report's sum reads \"$lead\""
xdotool windowactivate --sync "$report" 2>/dev/null || xdotool windowfocus --sync "$report"
xdotool key End
last_line=$(grep -E "^(修复完成：|警告：)" "$work/output.log" | tail -1)
wait_for 'tail=$(report_lines report-end 2 92 chi_sim+eng) && text_holds "$tail" "$last_line" 6'
xdotool key Return
wait_for '! visible_window "$pid" 修复报告 >/dev/null'

# Handed over to the running copy: the DXF whose TEXT lost its height opens; the command window
# ends with the sum of the TEXT lost and names the TEXT the read dropped.
timeout 60 "$viewer" "$split" || fail "the hand-over of the DXF ended with $?"
wait_for 'grep -q "^tab\.split_2004\.dxf" "$work/map"'
wait_still
# The command window ends with the sum of what the read lost, counted by kind.
read -r left top right bottom < <(place output "$work/map") || fail "no command window"
sum=$(ocr_languages=chi_sim screen_text split-sum "$left" "$top" $((left + 320)) $((top + 16)))
text_holds "$sum" "读取结果：丢失1个实体（文字1）" 4 || fail "the command window shows \"$sum\""
output_holds split-output "警告：Object AcDbText(8E) has invalid data" 4
status_reads split-status "图纸已打开，丢失 1 个实体，有 1 条警告" 4

# A DXF cut short: handed over, it is offered for recovery (a read that took the cut file for
# whole would open it unasked), and 是 opens it recovered.
cut=$work/cut_2004.dxf
head -c $(($(stat -c %s "$corpus/libredwg/sample_2004.dxf") * 60 / 100)) \
  "$corpus/libredwg/sample_2004.dxf" >"$cut"
timeout 60 "$viewer" "$cut" || fail "the hand-over of the cut DXF ended with $?"
read_question cut-question "文件已损坏"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key Return
wait_for 'grep -q "^tab\.cut_2004\.dxf" "$work/map"'
status_reads cut-status "图纸已修复并打开" 3

# A 2013 drawing: its release line names 2013.
timeout 60 "$viewer" "$corpus/libredwg/example_2013.dwg" ||
  fail "the hand-over of the 2013 drawing ended with $?"
wait_for 'grep -q "^tab\.example_2013\.dwg" "$work/map"'
wait_still
output_holds release-output "当前打开的图纸是<AutoCAD 2013>版本文件" 3

kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
rm -rf "$work"
echo "e2e damaged drawings: passed"
