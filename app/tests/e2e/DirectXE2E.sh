#!/usr/bin/env bash
# End to end, the Direct3D display device on one virtual display: with "Options"/"DisplayDevice"
# = "WinDirectX.txv" in a fresh profile a line drawing opens without message 363, its view black
# at the corners with the line's pixels along its slope; the five visual-style buttons are
# enabled (their icons not the greyed form of "WinGDI.txv"); a drawing of 3D faces shown
# "三维真实" is redrawn shaded and "二维线框" brings the first picture back; a drawing of curved
# solids shows "三维概念" and "三维真实" each as it says, one after the other, and a right drag
# orbits it without the context menu; chosen in the options sheet, the Direct3D driver redraws an
# open drawing at once. Screenshots are taken from outside once the screen is idle.
#   DirectXE2E.sh <lumdex-viewer> <corpus> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/RunSetup.sh"
viewer=$1 work=$3
corpus=$(realpath -s -m "$2")
run_folder "$work"
export LUMDEX_RESPONDER=/dev/null
export LUMDEX_SHELL_RECORD="$work/shell.record" LUMDEX_UPDATE_HOST=127.0.0.1:1
export LIBGL_ALWAYS_SOFTWARE=1
running=
# A failure kills the program running then.
fail_kill=running
# A fresh profile in its own home with "Options"/"DisplayDevice" = $2 ("WinDirectX.txv" unless
# given).
profile() {
  local home=$work/$1
  rm -rf "$home"
  mkdir -p "$home/.config/Quenrix"
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenrix\\Plenvo Plus\\Folders]\n"LastDir"="%s"\n\n[HKEY_CURRENT_USER\\Software\\Quenrix\\Plenvo Plus\\Options]\n"DisplayDevice"="%s"\n' \
    "$corpus" "${2:-WinDirectX.txv}" >"$home/.config/Quenrix/registry.reg"
  export HOME=$home XDG_CONFIG_HOME=$home/.config
}
source "$(dirname "${BASH_SOURCE[0]}")/MapPlaces.sh"
source "$(dirname "${BASH_SOURCE[0]}")/ScreenText.sh"
quit_running() {
  local top right bottom
  focus "$running"
  read -r _ top right bottom < <(place prompt "$1")
  xdotool mousemove $((right + 30)) $(((top + bottom) / 2)) click 1
  xdotool type --delay 30 QUIT
  xdotool key Return
  for _ in $(seq 150); do
    kill -0 "$running" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$running" 2>/dev/null && fail "QUIT did not end the program"
  wait "$running" || fail "QUIT ended the program with $?"
  running=
}
# Starts the viewer on a drawing: start <name> <drawing> [device].
start() {
  profile "$1" "${3:-}"
  LUMDEX_RESPONDER_LOG="$work/$1.questions" LUMDEX_UI_MAP="$work/$1.map" \
    LUMDEX_OUTPUT_LOG="$work/$1.log" "$viewer" "$2" 2>"$work/$1.err" &
  running=$!
  wait_for "[[ -s $work/$1.map ]] && grep -q '^prompt' '$work/$1.map' && grep -q '^view' '$work/$1.map'"
  sleep 2.5
  if [[ -s $work/$1.questions ]] && grep -qF "获取图形显示视图失败!" "$work/$1.questions"; then
    fail "$1: message 363"
  fi
}
# Returns once the program has handled every input sent before: a word typed into the command
# window shows in its log only after the events queued before it (a still screen may be a long
# redraw under way). The map's log: the start's LUMDEX_OUTPUT_LOG.
handled=0
caught_up() { # <map>
  local top right bottom log=${1%.map}.log
  handled=$((handled + 1))
  focus "$running"
  read -r _ top right bottom < <(place prompt "$1")
  xdotool mousemove $((right + 30)) $(((top + bottom) / 2)) click 1
  xdotool type --delay 30 "HANDLED$handled"
  xdotool key Return
  wait_for "grep -qxF '命令：HANDLED$handled' '$log'"
}
# The drawing view above its tab strip once the program has handled its input and the screen is
# idle, the mouse outside it: view_shot <map> <name>.
view_shot() {
  local left top right bottom tabsTop
  caught_up "$1"
  read -r left top right bottom < <(place view "$1")
  read -r _ tabsTop _ _ < <(place layouttabs "$1") || true
  if [[ -n ${tabsTop:-} ]] && ((tabsTop > top && tabsTop < bottom)); then
    bottom=$tabsTop
  fi
  xdotool mousemove 5 $((top + 5))
  wait_settled
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$work/$2.png"
}
lit() { # the pixels of a picture that are not black
  convert "$1" -fill white +opaque black -fill black -opaque black -format "%[fx:int(mean*w*h)]" info:
}

# Line.dwg: black corners, and the lit pixels of the line form a box of its slope 13.8256 / 10.577
# (down and right on the screen).
start line "$corpus/libredwg/2000/Line.dwg"
view_shot "$work/line.map" line
size=$(identify -format "%w %h" "$work/line.png")
read -r width height <<<"$size"
for corner in "0,0" "$((width - 1)),0" "0,$((height - 1))" "$((width - 1)),$((height - 1))"; do
  colour=$(convert "$work/line.png" -format "%[fx:int(255*(p{$corner}.r+p{$corner}.g+p{$corner}.b))]" info:)
  ((colour == 0)) || fail "the corner $corner is not black ($colour)"
done
count=$(lit "$work/line.png")
((count > 50)) || fail "the line lights $count pixels"
box=$(convert "$work/line.png" -fill white +opaque black -trim -format "%w %h" info:)
read -r boxWidth boxHeight <<<"$box"
awk -v w="$boxWidth" -v h="$boxHeight" 'BEGIN { r = h / w; exit !(r > 1.2 && r < 1.42) }' ||
  fail "the line's box is $box"

# The visual-style buttons are enabled: their icons differ from the greyed form they show with
# "WinGDI.txv".
xdotool mousemove 5 5
wait_settled
import -window root "$work/buttons.png"
quit_running "$work/line.map"
start gdi "$corpus/libredwg/2000/Line.dwg" WinGDI.txv
xdotool mousemove 5 5
wait_settled
import -window root "$work/buttons-gdi.png"
quit_running "$work/gdi.map"
for id in 32822 32823 32824 32827 32828; do
  read -r left top right bottom < <(place "button.$id" "$work/line.map") || fail "no button $id"
  crop=$((right - left))x$((bottom - top))+$left+$top
  convert "$work/buttons.png" -crop "$crop" +repage "$work/button-$id.png"
  convert "$work/buttons-gdi.png" -crop "$crop" +repage "$work/button-$id-gdi.png"
  differ=$(compare -metric AE "$work/button-$id.png" "$work/button-$id-gdi.png" null: 2>&1 || true)
  ((${differ%%.*} > 20)) || fail "button $id looks as with WinGDI.txv ($differ pixels differ)"
done

# gh109_1.dwg (132 3D faces), after ZOOM A: "三维真实" redraws the view shaded, "二维线框" brings
# the first picture back.
start faces "$corpus/libredwg/2013/gh109_1.dwg"
# ZOOM A: the saved view shows none of the faces.
focus "$running"
read -r _ top right bottom < <(place prompt "$work/faces.map")
xdotool mousemove $((right + 30)) $(((top + bottom) / 2)) click 1
for line in ZOOM A; do
  xdotool type --delay 30 "$line"
  xdotool key Return
  sleep 0.3
done
view_shot "$work/faces.map" faces-2d
first=$(lit "$work/faces-2d.png")
focus "$running"
read -r x y < <(centre button.32828 "$work/faces.map")
xdotool mousemove "$x" "$y" click 1
view_shot "$work/faces.map" faces-realistic
realistic=$(lit "$work/faces-realistic.png")
# Seen from the top the faces stand edge-on: the picture changes (the shaded mode's colours) and
# keeps what it drew.
changed=$(compare -metric AE "$work/faces-2d.png" "$work/faces-realistic.png" null: 2>&1 || true)
((${changed%%.*} > 100)) || fail "the realistic picture is the first one ($changed pixels differ)"
((realistic * 100 >= first * 99)) || fail "the faces lit $realistic pixels after $first"
read -r x y < <(centre button.32822 "$work/faces.map")
xdotool mousemove "$x" "$y" click 1
view_shot "$work/faces.map" faces-again
again=$(lit "$work/faces-again.png")
((again * 100 >= first * 99 && again * 100 <= first * 101)) ||
  fail "back in 2D: $again lit pixels, first $first"
quit_running "$work/faces.map"

# A cube [0, 10]³ of six 3D faces whose active viewport looks along (-1, 1, -1) at its centre
# (DXF R12): cube_dxf <file>.
cube_dxf() {
  local corners=("0 0 0" "10 0 0" "0 10 0" "10 10 0" "0 0 10" "10 0 10" "0 10 10" "10 10 10")
  local faces=("0 2 3 1" "4 5 7 6" "0 1 5 4" "2 6 7 3" "0 4 6 2" "1 3 7 5")
  {
    printf '0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n'
    printf '0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nVPORT\n70\n1\n0\nVPORT\n2\n*ACTIVE\n70\n0\n'
    printf '10\n0.0\n20\n0.0\n11\n1.0\n21\n1.0\n12\n0.0\n22\n0.0\n16\n1.0\n26\n-1.0\n36\n1.0\n'
    printf '17\n5.0\n27\n5.0\n37\n5.0\n40\n24.0\n41\n1.0\n42\n50.0\n0\nENDTAB\n0\nENDSEC\n'
    printf '0\nSECTION\n2\nENTITIES\n'
    local face index corner code
    for face in "${faces[@]}"; do
      printf '0\n3DFACE\n8\n0\n'
      index=0
      for corner in $face; do
        read -r x y z <<<"${corners[$corner]}"
        code=$((10 + index))
        printf '%d\n%s\n%d\n%s\n%d\n%s\n' $code "$x" $((code + 10)) "$y" $((code + 20)) "$z"
        index=$((index + 1))
      done
    done
    printf '0\nENDSEC\n0\nEOF\n'
  } >"$1"
}
# The three visible faces' centres in a picture of the cube seen along (-1, 1, -1): from the
# box of its drawn pixels (half width w = 7.07, half height r = 8.16 units) the top face's centre
# lies 0.5 r above the middle, the front and right faces' 0.5 w left and right and 0.25 r below.
face_centres() { # picture
  local box
  box=$(convert "$1" -fill white +opaque black -trim -format "%w %h %X %Y" info:)
  awk -v box="$box" 'BEGIN {
    split(box, b, " "); w = b[1] / 2; h = b[2] / 2; cx = b[3] + w; cy = b[4] + h
    printf "%d %d %d %d %d %d\n", cx, cy - h / 2, cx - w / 2, cy + h / 4, cx + w / 2, cy + h / 4 }'
}
# The colour "r,g,b" of the 5 × 5 pixels around a point when they agree within 6 per channel,
# else "mixed": even_shade <picture> <x> <y>.
even_shade() {
  convert "$1" -crop "5x5+$(($2 - 2))+$(($3 - 2))" +repage -format \
    "%[fx:int(255*(maxima.r-minima.r))] %[fx:int(255*(maxima.g-minima.g))] %[fx:int(255*(maxima.b-minima.b))] %[fx:int(255*p{2,2}.r)],%[fx:int(255*p{2,2}.g)],%[fx:int(255*p{2,2}.b)]" \
    info: | awk '{ print ($1 <= 6 && $2 <= 6 && $3 <= 6) ? $4 : "mixed" }'
}

# "三维真实" on the cube: its three faces in three shades, each even around its centre (where a
# hidden edge would show through a face drawn without depth).
cube_dxf "$work/cube.dxf"
start cube "$work/cube.dxf"
focus "$running"
read -r x y < <(centre button.32828 "$work/cube.map")
xdotool mousemove "$x" "$y" click 1
view_shot "$work/cube.map" cube-realistic
read -r tx ty fx fy rx ry < <(face_centres "$work/cube-realistic.png")
shades=()
for point in "$tx $ty" "$fx $fy" "$rx $ry"; do
  read -r px py <<<"$point"
  shade=$(even_shade "$work/cube-realistic.png" "$px" "$py")
  [[ $shade != mixed && $shade != 0,0,0 ]] || fail "the cube's face at $px,$py shows $shade"
  shades+=("$shade")
done
[[ ${shades[0]} != "${shades[1]}" && ${shades[0]} != "${shades[2]}" &&
  ${shades[1]} != "${shades[2]}" ]] || fail "the cube's faces show ${shades[*]}"
quit_running "$work/cube.map"

# ATMOS-DC22S.dwg, zoomed in by 8 wheel notches on the left door's handle (a bent tube): it
# opens in "三维概念" (flat facets); "三维真实" (smooth) draws another picture, and "三维概念"
# again the first one.
start styles "$corpus/libredwg/2007/ATMOS-DC22S.dwg"
focus "$running"
read -r left top _ _ < <(place view "$work/styles.map")
xdotool mousemove $((left + 313)) $((top + 372))
for _ in $(seq 8); do
  xdotool click 4
  sleep 0.2
done
style() { # <button id> <picture name>
  focus "$running"
  read -r x y < <(centre "button.$1" "$work/styles.map")
  xdotool mousemove "$x" "$y" click 1
  view_shot "$work/styles.map" "$2"
}
differ() { # the pixels in which two pictures differ
  local count
  count=$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)
  echo "${count%%.*}"
}
style 32827 styles-conceptual
style 32828 styles-realistic
changed=$(differ styles-conceptual styles-realistic)
((changed > 1000)) || fail "the realistic picture is the conceptual one but $changed pixels"
style 32827 styles-conceptual-again
again=$(differ styles-conceptual styles-conceptual-again)
((again == 0)) || fail "conceptual again differs from the first conceptual picture in $again pixels"
# A right drag orbits the view and asks for no context menu; a right click asks for it.
menus() { # the menus the responder was asked for
  if [[ -f $work/styles.questions ]]; then
    grep -c '^Menu' "$work/styles.questions" || true
  else
    echo 0
  fi
}
asked=$(menus)
focus "$running"
xdotool mousemove $((left + 400)) $((top + 300)) mousedown 3
for _ in $(seq 5); do
  xdotool mousemove_relative -- 10 4
  sleep 0.1
done
xdotool mouseup 3
view_shot "$work/styles.map" styles-orbited
moved=$(differ styles-conceptual styles-orbited)
((moved > 1000)) || fail "the right drag changed $moved pixels"
(($(menus) == asked)) || fail "the right drag that orbited opened the context menu"
focus "$running"
xdotool mousemove $((left + 400)) $((top + 300)) click 3
wait_for "(( \$(menus) == asked + 1 ))"
quit_running "$work/styles.map"

# ATMOS-DC22S.dwg opened with "WinGDI.txv": "三维显示驱动" chosen in the options (typed OPTIONS,
# the driver box set, OK) redraws it on the Direct3D device, shaded in its viewport's style, where
# "三维真实" shades its solids in more than 40 colours.
# The options sheet is answered by hand: no responder.
profile switch WinGDI.txv
LUMDEX_UI_MAP="$work/switch.map" LUMDEX_OUTPUT_LOG="$work/switch.log" env -u LUMDEX_RESPONDER \
  "$viewer" "$corpus/libredwg/2007/ATMOS-DC22S.dwg" 2>"$work/switch.err" &
running=$!
wait_for "[[ -s $work/switch.map ]] && grep -q '^prompt' '$work/switch.map' && grep -q '^view' '$work/switch.map'"
sleep 2.5
focus "$running"
read -r _ top right bottom < <(place prompt "$work/switch.map")
xdotool mousemove $((right + 30)) $(((top + bottom) / 2)) click 1
xdotool type --delay 30 OPTIONS
xdotool key Return
options_sheet() { # the visible window named "选项" of the program, if any
  visible_window "$running" 选项
}
wait_for 'sheet=$(options_sheet)'
wait_settled
eval "$(xdotool getwindowgeometry --shell "$sheet")"
# The driver box, right of "显示驱动：", 70 pixels above the tip style box.
xdotool mousemove $((X + 399)) $((Y + 190)) click 1
sleep 0.5
xdotool key Down Return
sleep 0.5
driver=$(pixel_text driver $((X + 271)) $((Y + 179)) $((X + 471)) $((Y + 201)))
text_holds "$driver" "三维显示驱动" 1 || fail "the driver box reads \"$driver\""
xdotool key Return
wait_for '! options_sheet >/dev/null'
# Without a click the view shows the drawing again, drawn by the Direct3D device in its
# viewport's style ("三维概念"): its red panels filled, where the GDI device drew their edges and
# the closed sheet would leave its grey. Clicking that style, already active, keeps the picture.
red_fill() {
  convert "$1" -fx 'r > 0.3 && g < 0.1 && b < 0.1 ? 1 : 0' -format '%[fx:int(mean*w*h)]' info:
}
red=0
for _ in $(seq 20); do
  view_shot "$work/switch.map" switch-shown
  red=$(red_fill "$work/switch-shown.png")
  ((red > 50000)) && break
done
((red > 50000)) || fail "after the driver switch the view shows $red filled red pixels"
focus "$running"
read -r x y < <(centre button.32827 "$work/switch.map")
xdotool mousemove "$x" "$y" click 1
view_shot "$work/switch.map" switch-conceptual
changed=$(compare -metric AE "$work/switch-shown.png" "$work/switch-conceptual.png" null: 2>&1 || true)
((${changed%%.*} == 0)) || fail "the active style changed the picture in $changed pixels"
focus "$running"
read -r x y < <(centre button.32828 "$work/switch.map")
xdotool mousemove "$x" "$y" click 1
view_shot "$work/switch.map" switch-realistic
colours=$(convert "$work/switch-realistic.png" -format %k info:)
((colours > 40)) || fail "after the driver switch the realistic view shows $colours colours"
quit_running "$work/switch.map"
rm -rf "$work"
echo "e2e: passed"
