#!/usr/bin/env bash
# End to end, read off the X screen: damaged drawings in the window. A copy of example_2004.dwg
# with 16 bytes of its objects changed is offered for recovery in a Chinese box; 是 opens it with
# its entities drawn, the command window shows the recover's summary and the status bar says it
# was recovered. Handed over to the running copy, a DXF whose TEXT height line was split opens and
# its command window names the lost TEXT, and a 2013 drawing's release line names 2013.
#   DamagedDrawingE2E.sh <lumdex-viewer> <corpus> <work folder>
set -euo pipefail
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
viewer=$1 corpus=$2 work=$3
# Each run works in a folder of its own below the one given; a failed run keeps it.
mkdir -p "$work"
work=$(mktemp -d "$work/run-XXXXXX")
mkdir -p "$work/runtime" "$work/home/.config/Quenrix" "$work/empty"
chmod 700 "$work/runtime"
# A fresh profile whose browser shows an empty folder: nothing else moves on the screen.
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenrix\\Plenvo Plus\\Folders]\n"LastDir"="%s"\n' \
  "$work/empty" >"$work/home/.config/Quenrix/registry.reg"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb LUMDEX_UPDATE_HOST=127.0.0.1:1
export LUMDEX_SHELL_RECORD="$work/shell.record" HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config" LC_ALL=C.UTF-8
pid=
fail() {
  echo "e2e: $*" >&2
  import -window root "$work/failure.png" 2>/dev/null || true
  [[ -n $pid ]] && kill -9 "$pid" 2>/dev/null
  exit 1
}
# place, centre, wait_for, focus; screen_text, text_holds.
source "$(dirname "${BASH_SOURCE[0]}")/MapPlaces.sh"
source "$(dirname "${BASH_SOURCE[0]}")/ScreenText.sh"
# The screen above the status bar, whose icon pane may blink under a box.
wait_still() { wait_settled 1280x990+0+0; }

# The damaged copies, made from the corpus: 16 bytes of the objects' second page inverted; the
# TEXT's height "5.0" (line 1850) split over two lines.
damaged=$work/damaged_2004.dwg
cp "$corpus/libredwg/example_2004.dwg" "$damaged"
chmod u+w "$damaged"
perl -e 'open my $f, "+<", $ARGV[0] or die; binmode $f; seek $f, 0x2C5B1, 0; read $f, my $b, 16;
  seek $f, 0x2C5B1, 0; print $f ($b ^ ("\xFF" x 16)); close $f' "$damaged"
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
# the last line up (the cursor keys scroll the window a line at a time).
output_holds() { # name expected tolerance
  local left top right bottom read seen=
  read -r left top right bottom < <(place output "$work/map") || fail "no command window"
  focus "$pid"
  xdotool mousemove $((left + 40)) $((bottom - 8)) click 1
  xdotool key ctrl+End
  for step in $(seq 12); do
    wait_still
    read=$(output_text "$1.$step")
    seen+="$read | "
    text_holds "$read" "$2" "$3" && return 0
    xdotool key Up
  done
  fail "no line of the command window reads \"$2\": $seen"
}
# Nobody answers for the user: the question is a real box on the screen.
LUMDEX_UI_MAP="$work/map" LUMDEX_OUTPUT_LOG="$work/output.log" "$viewer" "$damaged" \
  2>"$work/viewer.err" &
pid=$!
wait_for 'box=$(message_box)'
wait_still
read -r left top right bottom window < <(message_box) || fail "the box went"
question=$(ocr_languages=chi_sim screen_text question "$left" "$top" "$right" "$bottom" block)
text_holds "$question" "图纸文件已损坏" 1 || fail "the box reads \"$question\""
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
grep -q "^修复完成：共发现 2 处错误，已修复 1 处$" "$work/output.log" ||
  fail "the command window lacks the recover's summary"
# The status bar's text, read in Chinese in its first 300 pixels.
status_text() { # name
  local left top right bottom
  read -r left top right bottom < <(place status "$work/map") || fail "no status bar"
  ocr_languages=chi_sim screen_text "$1" "$left" "$top" $((left + 300)) "$bottom"
}
status=$(status_text status)
text_holds "$status" "图纸已修复并打开" 2 || fail "the status bar reads \"$status\""

# Handed over to the running copy: the DXF whose TEXT lost its height opens; the command window
# names the TEXT the read dropped.
timeout 60 "$viewer" "$split" || fail "the hand-over of the DXF ended with $?"
wait_for 'grep -q "^tab\.split_2004\.dxf" "$work/map"'
wait_still
output_holds split-output "警告：Object AcDbText(8E) has invalid data" 4
status=$(status_text split-status)
text_holds "$status" "图纸已打开，有" 2 || fail "the status bar reads \"$status\""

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
