#!/usr/bin/env bash
# End to end, the drawing view on one virtual display: a line drawing shows its line on black
# above a tab strip "Model …", a multiline drawing its element lines after ZOOM A, an R12
# drawing its dimensions, a DXF dimension stored without a block its rebuilt block, a table its
# horizontal grid lines; a drawing with paper layouts shows its eight layout tabs in tab
# order and a click on a tab makes it active; the next-file command loads the next drawing of
# the browser's folder into the same window, and QUIT then ends the program cleanly; a layer
# switched off and on in the layer manager leaves and comes back to the screen; the pictures of a
# drawing's images show inside their clip polygons when their file is beside it; an unknown
# display device gives message 363 and the program keeps running until QUIT; a drawing of dynamic
# blocks opens without a question.
#   DrawingViewE2E.sh <lumdex-viewer> <lumdex_e2e_check> <corpus> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/RunSetup.sh"
viewer=$1 check=$2 work=$4
corpus=$(realpath -s -m "$3")
folder=$corpus/libredwg/2000
run_folder "$work"
export LUMDEX_RESPONDER=/dev/null
export LUMDEX_SHELL_RECORD="$work/shell.record" LUMDEX_UPDATE_HOST=127.0.0.1:1
running=
# A failure kills the program running then.
fail_kill=running
# A fresh profile in its own home: "Folders"/"LastDir" and "Options"/"DisplayDevice".
profile() {
  local home=$work/$1
  rm -rf "$home"
  mkdir -p "$home/.config/Quenrix"
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenrix\\Plenvo Plus\\Folders]\n"LastDir"="%s"\n\n[HKEY_CURRENT_USER\\Software\\Quenrix\\Plenvo Plus\\Options]\n"DisplayDevice"="%s"\n' \
    "$folder" "$2" >"$home/.config/Quenrix/registry.reg"
  export HOME=$home XDG_CONFIG_HOME=$home/.config
}
# place, centre, wait_for; wait_settled.
source "$(dirname "${BASH_SOURCE[0]}")/MapPlaces.sh"
source "$(dirname "${BASH_SOURCE[0]}")/ScreenText.sh"
# Types QUIT into the command line of the running program (map $1): it ends within 5 s with 0,
# so nothing it held leaked.
quit_running() {
  local top right bottom
  focus "$running"
  read -r _ top right bottom < <(place prompt "$1")
  xdotool mousemove $((right + 30)) $(((top + bottom) / 2)) click 1
  xdotool type --delay 30 QUIT
  xdotool key Return
  for _ in $(seq 50); do
    kill -0 "$running" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$running" 2>/dev/null && fail "QUIT did not end the program"
  wait "$running" || fail "QUIT ended the program with $?"
  running=
}

# The line of Line.dwg runs from (21.6, 2.8) to (11.0, 16.6): on the screen (y down) a slope of
# 13.8256 / 10.577 on black, with the tab strip below the view.
profile line WinGDI.txv
LUMDEX_GRAB="$work/line.png" LUMDEX_UI_MAP="$work/line.map" timeout 120 "$viewer" \
  "$folder/Line.dwg" || fail "the viewer ended with $?"
"$check" "$work/line.png" "$work/line.map" view line=1.3071:view layouttabs ||
  fail "the line picture"
place layouttab.Model "$work/line.map" >/dev/null || fail "no Model tab"

# Opens a drawing in a fresh profile, types ZOOM A into its command line and checks the picture
# grabbed after it: zoom_all_check <name> <drawing> <check>...
zoom_all_check() {
  local name=$1 drawing=$2
  shift 2
  profile "$name" WinGDI.txv
  LUMDEX_GRAB="$work/$name.png" LUMDEX_GRAB_DELAY_MS=9000 LUMDEX_UI_MAP="$work/$name.map" \
    timeout 120 "$viewer" "$drawing" 2>"$work/$name.err" &
  running=$!
  wait_for "[[ -s $work/$name.map ]] && grep -q '^prompt' '$work/$name.map'"
  sleep 2.5
  focus "$running"
  read -r _ top right bottom < <(place prompt "$work/$name.map")
  xdotool mousemove $((right + 30)) $(((top + bottom) / 2)) click 1
  for line in ZOOM A; do
    xdotool type --delay 30 "$line"
    xdotool key Return
    sleep 0.3
  done
  wait "$running" || fail "the $name viewer ended with $?"
  running=
  "$check" "$work/$name.png" "$work/$name.map" "$@" || fail "the $name picture"
}

# Multiline.dwg holds one multiline alone in model space: after ZOOM A its element lines ink the
# view.
zoom_all_check mline "$folder/Multiline.dwg" ink=0.001:view

# dim.dwg (R12): its circle, arc and lines lie at y <= 5 and x 2 to 10, its aligned and
# horizontal dimensions reach up to y 9.1 and left to x 1, so after ZOOM A the lit pixels form a
# box at least 0.75 times as tall as wide (about 0.5 without the dimensions).
zoom_all_check dim "$corpus/libredwg/r2.6/dim.dwg" tall=0.75:view

# dimension.dxf: a line from (10, 5) to (30, 5) and an aligned dimension of it, stored without a
# block, whose line runs at y = 50. Rebuilt when first drawn, its extension lines run from y 5.6
# to about 51 over the width of 20: the lit pixels form a box at least 1.5 times as tall as wide
# (one row high with the line alone).
zoom_all_check dimdxf "$corpus/qcad/src/3rdparty/dxflib/examples/writedimension/dimension.dxf" \
  tall=1.5:view

# TS1.dwg holds one table of three rows: after ZOOM A its stored block draws the table's
# horizontal grid lines, three or more pixel rows of one length at least.
zoom_all_check table "$folder/TS1.dwg" rows=3x40:view

# PolyLine2D.dwg: eight tabs in tab order; a click on "A0" makes it the active tab and the
# program keeps drawing. Then "next file" loads the folder's next drawing into this window, and
# the program ends on QUIT without leaks.
profile tabs WinGDI.txv
LUMDEX_UI_MAP="$work/tabs.map" LUMDEX_OUTPUT_LOG="$work/tabs.log" "$viewer" \
  "$folder/PolyLine2D.dwg" 2>"$work/tabs.err" &
running=$!
wait_for '[[ -s $work/tabs.map ]] && grep -q "^layouttab\.A0" "$work/tabs.map"'
order=$(grep -P '^layouttab\.[^\t]+\t' "$work/tabs.map" | sort -t$'\t' -k2,2n | cut -f1 |
  sed 's/^layouttab\.//' | paste -sd' ')
[[ $order == "Model Layout1 Layout2 A4 A3 A2 A1 A0" ]] || fail "the tabs are: $order"
sleep 2.5
focus "$running"
read -r x y < <(centre layouttab.A0 "$work/tabs.map")
xdotool mousemove "$x" "$y" click 1
wait_for '[[ $(place layouttabs.active "$work/tabs.map") == $(place layouttab.A0 "$work/tabs.map") ]]'
kill -0 "$running" || fail "the program ended after the tab switch"
# A paper tab: the sheet on the grey device ground, white, in the paper's proportions
# (landscape A0, portrait A4).
sheet_ratio() { # tab, least and greatest width / height
  read -r x y < <(centre "layouttab.$1" "$work/tabs.map")
  xdotool mousemove "$x" "$y" click 1
  wait_for "[[ \$(place layouttabs.active \"$work/tabs.map\") == \$(place layouttab.$1 \"$work/tabs.map\") ]]"
  sleep 1.5
  import -window root "$work/$1.png"
  "$check" "$work/$1.png" "$work/tabs.map" colour=ADAEAD:view || fail "no grey ground on $1"
  local left top right bottom size
  read -r left top right bottom < <(place view "$work/tabs.map")
  size=$(convert "$work/$1.png" -crop $((right - left))x$((bottom - top - 23))+$left+$top +repage \
    -fuzz 2% -fill black +opaque white -trim -format "%w %h" info:)
  awk -v s="$size" -v lo="$2" -v hi="$3" 'BEGIN { split(s, a, " "); r = a[1] / a[2];
    exit !(r >= lo && r <= hi) }' || fail "the $1 sheet measures $size"
}
sheet_ratio A0 1.38 1.44
sheet_ratio A4 0.69 0.73
# The file navigation buttons run first, previous, next, last: left to right in that order, the
# second one's arrow pointing left and the third one's right.
icon_points() { # where the coloured icon in a region of the picture points: left or right
  local first last
  convert "$1" -crop $(($4 - $2))x$(($5 - $3))+$2+$3 +repage -colorspace HSL -channel G -separate \
    +channel -threshold 30% -trim +repage "$work/icon.png"
  # The tip's column holds fewer coloured pixels than the shaft's end.
  first=$(convert "$work/icon.png" -crop 1x+0+0 -format "%[fx:mean*h]" info:)
  last=$(convert "$work/icon.png" -gravity east -crop 1x+0+0 -format "%[fx:mean*h]" info:)
  perl -e "print $first < $last ? 'left' : 'right'"
}
# With the mouse on a tool button the status bar shows the command's prompt.
read -r x y < <(centre button.32832 "$work/tabs.map")
xdotool mousemove "$x" "$y"
sleep 1
read -r left top right bottom < <(place status "$work/tabs.map")
expect_text hover-prompt "打开列表中的第一个文件" 1 "$left" "$top" $((left + 400)) "$bottom"
import -window root "$work/navigation.png"
order=$(for id in 32832 32833 32834 32835; do
  echo "$(place button.$id "$work/tabs.map" | cut -f1) $id"
done | sort -n | cut -d' ' -f2 | tr '\n' ' ')
[[ $order == "32832 32834 32833 32835 " ]] || fail "the navigation buttons run $order"
read -r left top right bottom < <(place button.32834 "$work/tabs.map")
[[ $(icon_points "$work/navigation.png" "$left" "$top" "$right" "$bottom") == left ]] ||
  fail "the second navigation button does not point left"
read -r left top right bottom < <(place button.32833 "$work/tabs.map")
[[ $(icon_points "$work/navigation.png" "$left" "$top" "$right" "$bottom") == right ]] ||
  fail "the third navigation button does not point right"
read -r x y < <(centre button.32833 "$work/tabs.map")
xdotool mousemove "$x" "$y" click 1
wait_for 'grep -qF "打开文件<" "$work/tabs.log" && [[ $(grep -c "打开文件<" "$work/tabs.log") == 2 ]]'
sleep 1
next=$(grep "打开文件<" "$work/tabs.log" | tail -1)
[[ $next != *PolyLine2D.dwg* ]] || fail "the next file is the same: $next"
wait_for '! grep -q "^layouttab\.A0" "$work/tabs.map"'
quit_running "$work/tabs.map"

# Layers: in the layer manager (tool bar button 32804) a click on the bulb of "Tavolo 3" changes
# its icon, and after OK the layer's entities have left the drawing on the screen; the same click
# again brings them back, pixel for pixel.
profile layers WinGDI.txv
# No scripted answers here: the layer manager must stay open for the clicks.
env -u LUMDEX_RESPONDER LUMDEX_UI_MAP="$work/layers.map" "$viewer" \
  "$corpus/libredwg/example_2000.dwg" \
  2>"$work/layers.err" &
running=$!
wait_for '[[ -s $work/layers.map ]] && grep -q "^button\.32804" "$work/layers.map"'
sleep 2.5
focus "$running"
read -r vleft vtop vright vbottom < <(place view "$work/layers.map")
# The drawing view once the screen is idle, the mouse outside it.
view_shot() {
  xdotool mousemove 5 $((vtop + 5))
  wait_settled
  import -window root -crop "$((vright - vleft))x$((vbottom - vtop))+$vleft+$vtop" +repage \
    "$work/$1.png"
}
lit() { # the pixels of a picture that are not black
  convert "$1" -fill white +opaque black -fill black -opaque black -format "%[fx:int(mean*w*h)]" info:
}
switch_layer() { # name of the pictures
  local x y
  read -r x y < <(centre button.32804 "$work/layers.map")
  xdotool mousemove "$x" "$y" click 1
  wait_for 'grep -q "^layer\.Tavolo 3\.on" "$work/layers.map"'
  sleep 1
  read -r x y < <(centre "layer.Tavolo 3.on" "$work/layers.map")
  import -window root -crop 16x16+$((x - 8))+$((y - 8)) +repage "$work/$1.bulb-before.png"
  xdotool mousemove "$x" "$y" click 1
  sleep 1
  import -window root -crop 16x16+$((x - 8))+$((y - 8)) +repage "$work/$1.bulb-after.png"
  changed=$(compare -metric AE "$work/$1.bulb-before.png" "$work/$1.bulb-after.png" null: 2>&1 ||
    true)
  ((${changed%%.*} > 0)) || fail "$1: the bulb did not change"
  xdotool key Return
  wait_for '! grep -q "^layer\." "$work/layers.map"'
}
view_shot layers-first
first=$(lit "$work/layers-first.png")
switch_layer layers-off
view_shot layers-off
off=$(lit "$work/layers-off.png")
((off > 0 && off * 10 < first * 9)) || fail "the layer's entities stayed: $off of $first lit pixels"
switch_layer layers-on
view_shot layers-on
back=$(compare -metric AE "$work/layers-first.png" "$work/layers-on.png" null: 2>&1 || true)
((${back%%.*} == 0)) || fail "the layer came back in another picture ($back pixels differ)"
quit_running "$work/layers.map"

# Pictures: a copy of Leader.dxf, whose five clipped images show "your name.jpeg", with that
# file beside it (left half red, right half blue) shows red and blue after ZOOM A; without the
# file it shows neither. A file of another pixel size fills the same frames under the same clip
# polygons: zoomed into image 2's frame beside its clip polygon the view shows no picture, and
# zoomed into the polygon only blue.
pictures() { # name, picture size or "none", then the view's centre x, y and height (or ZOOM A)
  local home=$work/$1 size=$2
  profile "$1" WinGDI.txv
  mkdir -p "$home/drawing"
  if (($# > 2)); then
    zoomed_copy "$corpus/libredwg/2000/Leader.dxf" "$home/drawing/Leader.dxf" "$3" "$4" "$5"
  else
    cp "$corpus/libredwg/2000/Leader.dxf" "$home/drawing/Leader.dxf"
  fi
  if [[ $size != none ]]; then
    local half=$((${size%x*} / 2))x${size#*x}
    convert -size "$half" xc:red -size "$half" xc:blue +append -quality 100 \
      "$home/drawing/your name.jpeg"
  fi
  LUMDEX_UI_MAP="$work/$1.map" "$viewer" "$home/drawing/Leader.dxf" 2>"$work/$1.err" &
  running=$!
  local map=$work/$1.map
  wait_for "[[ -s '$map' ]] && grep -q '^layouttab\.Model' '$map'"
  sleep 2.5
  focus "$running"
  if (($# <= 2)); then
    local top right bottom
    read -r _ top right bottom < <(place prompt "$map")
    xdotool mousemove $((right + 30)) $(((top + bottom) / 2)) click 1
    xdotool type --delay 30 Z
    xdotool key Return
    xdotool type --delay 30 A
    xdotool key Return
  fi
  read -r vleft vtop vright vbottom < <(place view "$map")
  view_shot "$1"
  # The clean end is checked above; here it would only add the leak check's time.
  kill -9 "$running"
  wait "$running" 2>/dev/null || true
  running=
}
share() { # the part of a picture's pixels near a pure colour
  convert "$1" -fuzz 22% -fill black -opaque white -fill white -opaque "$2" \
    -fill black +opaque white \
    -format "%[fx:mean]" info:
}
shares() { # the shares of red and blue in a picture, checked by an awk condition on r and b
  local red blue
  red=$(share "$work/$1.png" red)
  blue=$(share "$work/$1.png" blue)
  awk -v r="$red" -v b="$blue" "BEGIN { exit !($2) }" ||
    fail "$1: the view shows $red red and $blue blue"
}
pictures pictures 300x168
shares pictures "r >= 0.01 && b >= 0.01"
pictures no-pictures none
shares no-pictures "r < 0.001 && b < 0.001"
pictures outside-clip 120x64 32.3 3.4 0.6
shares outside-clip "r < 0.001 && b < 0.001"
pictures inside-clip 120x64 23.0 4.2 0.6
shares inside-clip "r < 0.001 && b > 0.9"

# sample_AC1015.dwg with the dynamic-block modules in the table: opening it asks nothing, and its
# references (among them those of "my-dynamic-block") draw their blocks.
profile dynblock WinGDI.txv
LUMDEX_GRAB="$work/dynblock.png" LUMDEX_UI_MAP="$work/dynblock.map" \
  LUMDEX_RESPONDER_LOG="$work/dynblock.questions" timeout 120 "$viewer" \
  "$corpus/acadsharp/sample_AC1015.dwg" || fail "the dynamic-block viewer ended with $?"
[[ -s $work/dynblock.questions ]] && fail "sample_AC1015.dwg asked: $(cat "$work/dynblock.questions")"
"$check" "$work/dynblock.png" "$work/dynblock.map" ink=0.001:view || fail "the dynamic-block picture"

# An unknown display device: message 363, a window without graphics, QUIT ends the program.
for device in NoSuch.txv; do
  profile "device-${device%%.*}" "$device"
  LUMDEX_RESPONDER_LOG="$work/$device.questions" LUMDEX_UI_MAP="$work/$device.map" \
    LUMDEX_OUTPUT_LOG="$work/$device.log" "$viewer" "$folder/Line.dwg" 2>"$work/$device.err" &
  running=$!
  wait_for '[[ -s $work/$device.map ]] && grep -q "^prompt" "$work/$device.map"'
  # The view is set up after the drawing is read, behind the window: a loaded machine asks later.
  wait_for 'grep -qF "获取图形显示视图失败!" "$work/$device.questions" 2>/dev/null'
  sleep 2.5
  kill -0 "$running" || fail "$device: the program ended"
  quit_running "$work/$device.map"
done
rm -rf "$work"
echo "e2e: passed"
