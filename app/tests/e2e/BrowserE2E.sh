#!/usr/bin/env bash
# End to end, the file browser on one virtual display: a fresh profile whose last folder is a
# corpus folder lists it with preview and text tiles; a folder typed into the address box is
# shown and a double-click on a tile opens the drawing once, with its release in the log, a DXF
# drawing too, which draws; a DWF
# package opens on its paper, one cut inside its stream opens with what it holds and names the cut,
# one cut inside its manifest is refused with the reason in Chinese; the background command turns the drawing view red; copy,
# cut and delete go through the clipboard and the trash.
#   BrowserE2E.sh <lumdex-viewer> <lumdex_e2e_check> <clipboard helper> <corpus> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/RunSetup.sh"
viewer=$1 check=$2 clipboard=$3 work=$5
# Lexically clean, as the folder tree names folders.
corpus=$(realpath -s -m "$4")
run_folder "$work"
export LUMDEX_SHELL_RECORD="$work/shell.record"
# A fresh profile in its own home whose "Folders"/"LastDir" is the folder.
profile() {
  local home=$work/$1
  rm -rf "$home"
  mkdir -p "$home/.config/Quenrix" "$home/data"
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenrix\\Plenvo Plus\\Folders]\n"LastDir"="%s"\n' \
    "$2" >"$home/.config/Quenrix/registry.reg"
  export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/data
}
# place, centre, wait_for; pixel_text, text_holds.
source "$(dirname "${BASH_SOURCE[0]}")/MapPlaces.sh"
source "$(dirname "${BASH_SOURCE[0]}")/ScreenText.sh"

# The listing of a corpus folder, pictured once the program has started.
export LUMDEX_RESPONDER=/dev/null
profile list2000 "$corpus/libredwg/2000"
LUMDEX_GRAB="$work/list2000.png" LUMDEX_UI_MAP="$work/list2000.map" \
  LUMDEX_OUTPUT_LOG="$work/list2000.log" timeout 120 "$viewer" || fail "the viewer ended with $?"
grep -qxF "共搜索到<28>个图纸文件." "$work/list2000.log" || fail "no summary of 28 files"
dxf=()
while read -r name; do
  dxf+=("text:$name")
done < <(grep -oP '^tile\.[^\t]+\.dxf(?=\t)' "$work/list2000.map")
((${#dxf[@]} >= 3)) || fail "fewer than three DXF tiles in the picture"
"$check" "$work/list2000.png" "$work/list2000.map" picture:tile.Line.dwg \
  text:tile.PolyLine2D.dwg "${dxf[@]}" || fail "the 2000 tiles"
# Its check refuses the opposite.
if "$check" "$work/list2000.png" "$work/list2000.map" text:tile.Line.dwg 2>/dev/null; then
  fail "the checker took a preview for text"
fi
profile list2013 "$corpus/libredwg/2013"
LUMDEX_GRAB="$work/list2013.png" LUMDEX_UI_MAP="$work/list2013.map" timeout 120 "$viewer" ||
  fail "the viewer ended with $?"
"$check" "$work/list2013.png" "$work/list2013.map" text:tile.Line.dwg || fail "the 2013 tiles"

# A DWF package opens as a drawing on its white paper, the stream's rectangle left of the view's
# centre; a package cut inside its stream opens, the command window naming the cut; one cut inside
# its manifest opens no window, and the box says why in Chinese.
profile dwf "$corpus/libredwg/2000"
LUMDEX_GRAB="$work/dwf.png" LUMDEX_UI_MAP="$work/dwf.map" LUMDEX_RESPONDER_LOG="$work/dwf.questions" \
  LUMDEX_OUTPUT_LOG="$work/dwf.log" timeout 120 "$viewer" \
  "$corpus/ezdxf/examples/entities/underlay.dwf" || fail "the DWF start ended with $?"
grep -qF "DWF 文件" "$work/dwf.questions" 2>/dev/null && fail "an import error"
grep -q "^view" "$work/dwf.map" || fail "no drawing view of the DWF package"
grep -q "^layouttab\.Model" "$work/dwf.map" || fail "no Model tab of the DWF package"
"$check" "$work/dwf.png" "$work/dwf.map" colour=FFFFFF:view ink=0.0005:view left=0.5:view ||
  fail "the DWF picture"
head -c 20480 "$corpus/ezdxf/examples/entities/underlay.dwf" >"$work/cut.dwf"
LUMDEX_RESPONDER_LOG="$work/cut.questions" LUMDEX_OUTPUT_LOG="$work/cut.log" \
  timeout 120 "$viewer" "$work/cut.dwf" -exit || fail "the cut DWF start ended with $?"
grep -qF "DWF 文件" "$work/cut.questions" 2>/dev/null && fail "an import error of the cut DWF"
grep -q "版本文件" "$work/cut.log" || fail "no window of the cut DWF"
grep -qF ".w2d is cut short" "$work/cut.log" || fail "the cut DWF's stream is not named"
head -c 300 "$corpus/ezdxf/examples/entities/underlay.dwf" >"$work/torn.dwf"
LUMDEX_RESPONDER_LOG="$work/torn.questions" LUMDEX_OUTPUT_LOG="$work/torn.log" \
  timeout 120 "$viewer" "$work/torn.dwf" -exit || fail "the torn DWF start ended with $?"
[[ $(grep -cF "DWF 文件已损坏、不完整或需要密码，无法导入。" "$work/torn.questions") == 1 ]] ||
  fail "no single import error of the torn DWF"
grep -q "版本文件" "$work/torn.log" && fail "a window of the torn DWF opened"
grep -qF "The DWF package cannot be imported: " "$work/torn.log" ||
  fail "the command window does not say why the torn DWF is not imported"

# Interactive: the address box, double-clicks on tiles, the background command.
profile open "$corpus/libredwg/2000"
printf 'OK\t#FF0000\nYes\n' >"$work/answers"
LUMDEX_RESPONDER="$work/answers" LUMDEX_RESPONDER_LOG="$work/open.questions" \
  LUMDEX_UI_MAP="$work/open.map" \
  LUMDEX_OUTPUT_LOG="$work/open.log" "$viewer" 2>"$work/open.err" &
running=$!
trap 'kill -9 $running 2>/dev/null || true' EXIT
wait_for '[[ -s $work/open.map ]] && grep -q "^tile\." "$work/open.map"'
sleep 2.5
focus "$running"
# The Chinese labels at interface sizes read whole, exactly: the address bar's label left of its
# box, and the text of a DXF tile.
read -r left top _ bottom < <(place address "$work/open.map")
label=$(pixel_text address-label $((left - 69)) "$top" $((left + 1)) "$bottom")
text_holds "$label" "目录路径" 0 || fail "the address label reads \"$label\""
dxf_tile=$(grep -oP '^tile\.[^\t]+\.dxf(?=\t)' "$work/open.map" | head -1)
read -r x y < <(centre "$dxf_tile" "$work/open.map")
tile_text=$(pixel_text dxf-tile $((x - 40)) $((y - 10)) $((x + 40)) $((y + 10)))
text_holds "$tile_text" "DXF文件" 0 || fail "the DXF tile reads \"$tile_text\""
read -r x y < <(centre address "$work/open.map")
xdotool mousemove "$x" "$y" click 1
xdotool key ctrl+a
xdotool type --delay 20 "$corpus/libredwg"
xdotool key Return
wait_for '[[ $(grep -c "^共搜索到" "$work/open.log") == 2 ]]'
wait_for 'grep -q "^tile\.example_2000\.dwg" "$work/open.map"'
opened() {
  read -r x y < <(centre "tile.$1" "$work/open.map")
  xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
  wait_for "grep -qF \"打开文件<\" \"$work/open.log\" && grep -c \"打开文件<.*$1>\" \"$work/open.log\" | grep -qx $2"
}
back_to_browser() {
  read -r left top _ bottom < <(place tabs "$work/open.map")
  xdotool mousemove $((left + 50)) $(((top + bottom) / 2)) click 1
  wait_for 'grep -q "^tile\." "$work/open.map"'
  sleep 0.5
}
opened example_2000.dwg 1
wait_for 'grep -qxF "当前打开的图纸是<AutoCAD 2000>版本文件" "$work/open.log"'
back_to_browser
opened example_2000.dwg 2
sleep 1
[[ $(grep -cxF "当前打开的图纸是<AutoCAD 2000>版本文件" "$work/open.log") == 1 ]] ||
  fail "a second window of example_2000.dwg"
for pair in "example_r14.dwg:当前打开的图纸是<AutoCAD R14>版本文件" \
  "example_2004.dwg:当前打开的图纸是<AutoCAD 2004>版本文件"; do
  back_to_browser
  opened "${pair%%:*}" 1
  wait_for "grep -qxF \"${pair#*:}\" \"$work/open.log\""
done
back_to_browser
opened example_2013.dwg 1
# The line after its open is the release line, naming 2013.
wait_for 'awk "/^打开文件<.*example_2013.dwg>/ { getline next_line; found = 1 } END { exit !(found && next_line == \"当前打开的图纸是<AutoCAD 2013>版本文件\") }" "$work/open.log"'

# The background command on the drawing view answers red: the view turns red, the profile keeps
# 0x0000FF.
wait_for 'grep -q "^view" "$work/open.map"'
# The tool bar follows the active window at the next idle pass.
sleep 1
read -r x y < <(centre button.32803 "$work/open.map")
# The button answers once the drawing's first drawing is done: clicked again until the profile
# keeps the colour.
red_kept() { grep -qi "\"Background colour\"=dword:000000ff" "$XDG_CONFIG_HOME/Quenrix/registry.reg"; }
for _ in $(seq 10); do
  xdotool mousemove "$x" "$y" click 1
  for _ in $(seq 15); do
    red_kept && break 2
    sleep 0.2
  done
done
wait_for red_kept
read -r left top right bottom < <(place view "$work/open.map")
view_is_red() {
  import -window root "$work/red.png"
  colour=$(convert "$work/red.png" -format "%[pixel:p{$((left + 5)),$((top + 5))}]" info:)
  [[ $colour == "srgb(255,0,0)" || $colour == "red" ]]
}
wait_for view_is_red
# A DXF drawing opens from its tile the same way and draws (on the red background now): the
# screen shows ink in its view.
back_to_browser
opened example_2000.dxf 1
wait_for 'grep -q "^view" "$work/open.map"'
sleep 1
read -r left top right bottom < <(place view "$work/open.map")
import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$work/dxf.png"
ink=$(convert "$work/dxf.png" -fill white +opaque red -format "%[fx:mean]" info:)
awk -v ink="$ink" 'BEGIN { exit !(ink > 0.002) }' || fail "the DXF drawing's view is empty ($ink)"
grep -q "图纸文件打开失败" "$work/open.questions" && fail "the DXF drawing did not open"
back_to_browser

# The details view: four titled columns; a click on "大小" puts the largest file last, a second
# click first.
back_to_browser
read -r x y < <(centre button.32792 "$work/open.map")
xdotool mousemove "$x" "$y" click 1
wait_for 'grep -q "^header" "$work/open.map" && grep -q "^row\." "$work/open.map"'
sleep 0.5
import -window root "$work/details.png"
"$check" "$work/details.png" "$work/open.map" header || fail "the column titles"
largest=$(cd "$corpus/libredwg" && ls -S -- *.dwg *.dxf | head -1)
row_top() {
  place "row.$1" "$work/open.map" | cut -f2
}
sorted() {
  local mine others
  mine=$(row_top "$largest")
  others=$(grep -P '^row\.' "$work/open.map" | cut -f3 | sort -n | sed -n "$1p")
  [[ -n $mine && $mine == "$others" ]]
}
read -r left top _ bottom < <(place header "$work/open.map")
xdotool mousemove $((left + 250 + 120 + 100 + 50)) $(((top + bottom) / 2)) click 1
wait_for 'sorted \$'
# Apart enough not to make a double-click.
sleep 1
xdotool mousemove $((left + 250 + 120 + 100 + 50)) $(((top + bottom) / 2)) click 1
wait_for 'sorted 1'
read -r x y < <(centre button.32791 "$work/open.map")
xdotool mousemove "$x" "$y" click 1
wait_for 'grep -q "^tile\." "$work/open.map"'

# Copy, cut and delete: three drawings in a folder of their own, two of them chosen with
# Ctrl+click.
mkdir -p "$work/files/a" "$work/files/b" "$work/files/c"
for name in Line Arc Text; do
  cp "$corpus/libredwg/2000/$name.dwg" "$work/files/a/"
done
# Types a folder into the address box; waits for its summary and for that many whole tiles (when
# given).
show() {
  local summaries
  summaries=$(grep -c "^共搜索到" "$work/open.log" || true)
  read -r x y < <(centre address "$work/open.map")
  xdotool mousemove "$x" "$y" click 1
  xdotool key ctrl+a
  xdotool type --delay 10 "$1"
  xdotool key Return
  [[ $2 == 0 ]] || wait_for "[[ \$(grep -c '^共搜索到' \"$work/open.log\") -gt $summaries ]]"
  [[ -z ${2:-} ]] || wait_for "[[ \$(grep -c '^tile\\.' \"$work/open.map\") == $2 ]]"
  sleep 0.5
}
choose_two() {
  read -r x y < <(centre tile.Line.dwg "$work/open.map")
  xdotool mousemove "$x" "$y" click 1
  read -r x y < <(centre tile.Arc.dwg "$work/open.map")
  xdotool keydown ctrl mousemove "$x" "$y" click 1 keyup ctrl
  sleep 0.3
}
show "$work/files/a" 3
choose_two
xdotool key ctrl+c
sleep 0.5
"$clipboard" list >"$work/clipboard.txt"
[[ $(head -1 "$work/clipboard.txt") == copy ]] || fail "the clipboard holds no copy: $(cat "$work/clipboard.txt")"
[[ $(grep -c '^file://' "$work/clipboard.txt") == 2 ]] &&
  grep -q 'Line\.dwg$' "$work/clipboard.txt" && grep -q 'Arc\.dwg$' "$work/clipboard.txt" ||
  fail "the clipboard list: $(cat "$work/clipboard.txt")"
show "$work/files/b" 0
xdotool key ctrl+v
wait_for '[[ -f $work/files/b/Line.dwg && -f $work/files/b/Arc.dwg ]]'
wait_for '[[ $(grep -c "^tile\." "$work/open.map") == 2 ]]'
show "$work/files/a" 3
choose_two
xdotool key ctrl+x
show "$work/files/c" 0
xdotool key ctrl+v
wait_for '[[ -f $work/files/c/Line.dwg && -f $work/files/c/Arc.dwg && ! -e $work/files/a/Line.dwg ]]'
[[ -e $work/files/a/Arc.dwg ]] && fail "the cut left Arc.dwg"
wait_for '[[ $(grep -c "^tile\." "$work/open.map") == 2 ]]'
choose_two
xdotool key Delete
wait_for '[[ -f $XDG_DATA_HOME/Trash/files/Line.dwg && -f $XDG_DATA_HOME/Trash/files/Arc.dwg ]]'
wait_for '[[ $(grep -c "^tile\." "$work/open.map") == 0 ]]'

# The folder tree: three folders clicked in a row (next to the one shown) are shown in turn.
show "$corpus/libredwg/2000" ""
for folder in ../acadsharp ../librecad ../libredwg; do
  summaries=$(grep -c "^共搜索到" "$work/open.log")
  folder=$(realpath -s -m "$corpus/libredwg/$folder")
  wait_for "grep -qP '^\\Qtree.$folder\\E\\t' \"$work/open.map\""
  read -r x y < <(centre "tree.$folder" "$work/open.map")
  xdotool mousemove "$x" "$y" click 1
  wait_for "[[ \$(grep -c '^共搜索到' \"$work/open.log\") -gt $summaries ]]"
done
kill "$running" 2>/dev/null || true
wait "$running" 2>/dev/null || true
trap - EXIT
rm -rf "$work"
echo "e2e: passed"
