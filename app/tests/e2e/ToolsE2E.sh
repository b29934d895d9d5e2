#!/usr/bin/env bash
# End to end, the drawing view's tools on Line.dwg under a virtual display: zoom extents and zoom
# out typed in the command window, a wheel notch over the line, a pan drag, the distance between
# the line's ends clicked with end-point snaps (markers in yellow), also under a locale that writes
# decimal commas, the mark-up tools, and the solid hatch of clockwise_arcs_hatch.dxf, filled until
# FILLMODE is 0.
#   ToolsE2E.sh <lumdex-viewer> <lumdex_e2e_check> <Line.dwg> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/RunSetup.sh"
viewer=$1 check=$2 line=$3 work=$4
run_folder "$work" home
export XDG_CONFIG_HOME="$work/home/.config" HOME="$work/home"
export LUMDEX_RESPONDER=/dev/null LUMDEX_SHELL_RECORD="$work/shell.record"
export LUMDEX_UPDATE_HOST=127.0.0.1:1
pid=
# place, wait_for.
source "$(dirname "${BASH_SOURCE[0]}")/MapPlaces.sh"

# The view area of the screen (x y w h); the drawing's bounding box in a picture of it (w h x y).
view_area() {
  local left top right bottom
  read -r left top right bottom < <(place view "$1") || fail "no view in the map"
  echo "$left $top $((right - left)) $((bottom - top))"
}
shot() {
  sleep 0.8
  import -window root "$work/$1.png"
  convert "$work/$1.png" -crop "${vw}x${vh}+${vx}+${vy}" +repage "$work/$1.view.png"
}
bbox() {
  convert "$work/$1.view.png" -fuzz 10% -trim -format "%w %h %X %Y\n" info:
}
type_line() {
  xdotool type --delay 30 "$1"
  xdotool key Return
  sleep 0.6
}
within() { # value expected tolerance
  awk -v v="$1" -v e="$2" -v t="$3" 'BEGIN { exit !((v - e) <= t && (e - v) <= t) }'
}

run() { # locale log [drawing]
  log=$work/$2
  LC_ALL=$1 LUMDEX_OUTPUT_LOG="$work/$2" LUMDEX_UI_MAP="$work/map" "$viewer" "${3:-$line}" \
    2>"$work/$2.err" &
  pid=$!
  wait_for '[[ -s "$work/map" ]] && grep -q "^view" "$work/map"'
  read -r vx vy vw vh < <(view_area "$work/map")
  read -r _ ptop pright pbottom < <(place prompt "$work/map") || fail "no prompt"
  sleep 2.5
  focus "$pid"
  xdotool mousemove $((pright + 30)) $(((ptop + pbottom) / 2)) click 1
  sleep 0.5
}
quit() {
  xdotool mousemove $((pright + 30)) $(((ptop + pbottom) / 2)) click 1
  sleep 0.3
  type_line QUIT
  wait "$pid" || fail "QUIT ended the program with $?"
  pid=
  rm -f "$work/map"
}

# Zoom extents: the line's box is the view's height over the margin 1.02 (98 %, ±1 %).
run C.UTF-8 zoom.log
type_line Z
type_line A
shot extents
read -r bw bh bx by < <(bbox extents)
within "$bh" "$(awk -v h="$vh" 'BEGIN { print h / 1.02 }')" "$(awk -v h="$vh" 'BEGIN { print h / 100 }')" ||
  fail "zoom extents: box height $bh in a view of $vh"
grep -qF "执行【全图显示】" "$work/zoom.log" || fail "no echo of the zoom extents"
# Zoom out halves the box.
type_line Z
type_line O
shot out
read -r ow oh ox oy < <(bbox out)
within "$oh" "$((bh / 2))" 2 || fail "zoom out: box height $oh after $bh"
# A wheel notch over a line pixel keeps the line under the cursor.
read -r px py < <(convert "$work/out.view.png" -threshold 30% txt:- |
  awk -F'[,: ]+' '/#FFFFFF|white/ {print $1, $2}' | awk 'NR % 50 == 25 {print; exit}')
xdotool mousemove $((vx + px)) $((vy + py))
sleep 0.3
xdotool click 4
shot wheel
hit=$(convert "$work/wheel.view.png" -crop 5x5+$((px - 2))+$((py - 2)) +repage -threshold 30% \
  -format "%[fx:maxima.r]" info:)
[[ "$hit" == "1" ]] || fail "no line pixel under the cursor after the wheel"
read -r ww wh wx wy < <(bbox wheel)
(( wh > oh )) || fail "the wheel did not zoom in ($wh after $oh)"
# Pan: a left drag of 100 pixels to the right moves the box along.
type_line P
xdotool mousemove $((vx + 200)) $((vy + 200)) mousedown 1
for step in 25 50 75 100; do
  xdotool mousemove $((vx + 200 + step)) $((vy + 200))
  sleep 0.1
done
xdotool mouseup 1
shot pan
read -r qw qh qx qy < <(bbox pan)
within "$((qx - wx))" 100 2 || fail "pan moved the box by $((qx - wx))"
quit

# Distance: zoom extents, then a click within 4 pixels of each end; the markers are yellow.
measure() { # locale log
  run "$1" "$2"
  type_line Z
  type_line A
  shot measure
  read -r mw mh mx my < <(bbox measure)
  # Line.dwg runs from its upper left end to its lower right end.
  type_line DIST
  local x1=$((vx + mx + 2)) y1=$((vy + my + 2)) x2=$((vx + mx + mw - 3)) y2=$((vy + my + mh - 3))
  xdotool mousemove "$x1" "$y1"
  sleep 0.3
  xdotool mousemove $((x1 + 1)) "$y1"
  shot marker
  local yellow
  yellow=$(convert "$work/marker.view.png" -crop 24x24+$((x1 - vx - 12))+$((y1 - vy - 12)) +repage \
    -fill black +opaque "#FFFF00" -fill white -opaque "#FFFF00" -format "%[fx:mean*w*h]" info:)
  awk -v n="$yellow" 'BEGIN { exit !(n >= 8) }' || fail "no yellow marker near the end ($yellow)"
  xdotool click 1
  sleep 0.5
  xdotool mousemove "$x2" "$y2" click 1
  sleep 0.8
  grep -q "两点之间的距离为：17\.407" "$work/$2" || fail "no distance 17.407 in $2"
  quit
}
measure C.UTF-8 distance.log
measure de_DE.UTF-8 distance.de.log

# Mark-up from the menu "批注(&M)": a pen stroke (the first mark-up, which makes the layer) leaves
# red pixels along its drag, a delete click on the stroke's start takes them away, a line mark-up
# leaves red pixels between its clicks, and a text typed into the box leaves red glyphs.
red_count() { # picture x y w h
  convert "$work/$1.view.png" -crop "$4x$5+$2+$3" +repage -fill black +opaque "#FF0000" \
    -fill white -opaque "#FF0000" -format "%[fx:mean*w*h]\n" info:
}
# Takes shots until the red count in the box passes the awk test on n, 12 shots at most, so a
# loaded machine gets time to draw (about 15 s at most); leaves the count in red.
shot_red() { # picture x y w h test
  for _ in $(seq 12); do
    shot "$1"
    red=$(red_count "$1" "$2" "$3" "$4" "$5")
    awk -v n="$red" "BEGIN { exit !($6) }" && return 0
  done
  return 1
}
# A tool of the menu; returns once the tool has echoed its command in the run's log, so that the
# clicks that follow reach the tool, however busy the machine.
menu_command() { # the menu's key and the item's key
  local echoed
  echoed=$(grep -c "^执行【" "$log" || true)
  xdotool mousemove $((vx + 500)) $((vy + 400)) click 1
  sleep 0.3
  xdotool key "alt+$1"
  sleep 0.4
  xdotool key "$2"
  wait_for '(($(grep -c "^执行【" "$log" || true) > echoed))'
  sleep 0.5
}
run C.UTF-8 markup.log
menu_command m m
xdotool mousemove $((vx + 100)) $((vy + 600)) mousedown 1
for step in $(seq 10 10 300); do
  xdotool mousemove $((vx + 100 + step)) $((vy + 600))
  sleep 0.02
done
xdotool mouseup 1
shot_red pen 90 590 330 20 "n >= 200" || fail "the pen stroke left $red red pixels"
grep -qF "执行【开始银光笔批注】" "$work/markup.log" || fail "no echo of the pen command"
menu_command m d
# A wide stroke is picked near its outline in a 2D view: the click falls on its start, where it
# ends square (its inside holds an outline edge only where a vertex of the drag lies).
xdotool mousemove $((vx + 102)) $((vy + 600)) click 1
shot_red deleted 90 590 330 20 "n == 0" || fail "the deleted stroke left $red red pixels"
menu_command m l
xdotool mousemove $((vx + 100)) $((vy + 700)) click 1
sleep 0.3
xdotool mousemove $((vx + 400)) $((vy + 700)) click 1
shot_red line 90 690 320 20 "n >= 100" || fail "the line mark-up left $red red pixels"
# The editor opens at the click; on a loaded machine the keys may come before it, so the step is
# tried a second time when no text appears.
for attempt in 1 2; do
  menu_command m t
  xdotool mousemove $((vx + 300)) $((vy + 300)) click 1
  sleep 1.5
  xdotool type --delay 80 "测试"
  xdotool key Return
  if shot_red text 290 290 200 60 "n >= 20"; then
    break
  elif [[ $attempt == 2 ]]; then
    fail "the text left $red red pixels"
  fi
done
# The two characters are real glyphs: the checker's text test on the red ink's box.
read -r tw th tx ty < <(convert "$work/text.view.png" -crop 200x60+290+290 -fill black \
  +opaque "#FF0000" -trim \
  -format "%w %h %X %Y\n" info:)
printf 'marktext\t%d\t%d\t%d\t%d\n' $((vx + tx - 3)) $((vy + ty - 3)) $((vx + tx + tw + 3)) \
  $((vy + ty + th + 3)) >"$work/text.map"
"$check" "$work/text.png" "$work/text.map" marktext || fail "the mark-up text shows no glyphs"
quit
# Area: the ten corners of the regular polygon of Polygon.dwg (its first three vertices give the
# rest), clicked with end-point snaps after zoom extents, closed with the right button.
run C.UTF-8 area.log "$(dirname "$line")/Polygon.dwg"
type_line Z
type_line A
shot polygon
read -r gw gh gx gy < <(bbox polygon)
type_line AREA
awk -v w="$gw" -v h="$gh" -v x0="$((vx + gx))" -v y0="$((vy + gy))" 'BEGIN {
  ax = 28.9217; ay = 8.88171; bx = 30.6459; by = 5.29844; cx = 34.1471; cy = 3.41302
  d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by))
  ux = ((ax*ax + ay*ay) * (by - cy) + (bx*bx + by*by) * (cy - ay) + (cx*cx + cy*cy) * (ay - by)) / d
  uy = ((ax*ax + ay*ay) * (cx - bx) + (bx*bx + by*by) * (ax - cx) + (cx*cx + cy*cy) * (bx - ax)) / d
  r = sqrt((ax - ux)^2 + (ay - uy)^2)
  t0 = atan2(ay - uy, ax - ux); step = atan2(by - uy, bx - ux) - t0
  minx = miny = 1e9; maxx = maxy = -1e9
  for (i = 0; i < 10; i++) {
    px[i] = ux + r * cos(t0 + i * step); py[i] = uy + r * sin(t0 + i * step)
    if (px[i] < minx) minx = px[i]; if (px[i] > maxx) maxx = px[i]
    if (py[i] < miny) miny = py[i]; if (py[i] > maxy) maxy = py[i]
  }
  for (i = 0; i < 10; i++)
    printf "%d %d\n", x0 + (px[i] - minx) / (maxx - minx) * (w - 1), y0 + (maxy - py[i]) / (maxy - miny) * (h - 1)
}' >"$work/corners"
while read -r x y; do
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool click 1
  sleep 0.3
done <"$work/corners"
xdotool click 3
sleep 0.8
grep -q "所选区域面积为：121\.66[0-9]*；周长为：39\.76" "$work/area.log" ||
  fail "no area 121.66 and perimeter 39.76 in the log"
quit
# Hatches: after zoom extents the solid hatch of clockwise_arcs_hatch.dxf lights its box mostly
# white (its outline alone would light under 10 %); a copy with $FILLMODE 0 shows nothing lit.
white_share() { # picture w h x y
  convert "$work/$1.view.png" -crop "$2x$3+$4+$5" +repage -fill black +opaque "#FFFFFF" \
    -fill white -opaque "#FFFFFF" -format "%[fx:mean]" info:
}
hatch="$(dirname "$line")/../../ezdxf/examples_dxf/clockwise_arcs_hatch.dxf"
run C.UTF-8 hatch.log "$hatch"
type_line Z
type_line A
shot hatch
read -r hw hh hx hy < <(bbox hatch)
share=$(white_share hatch "$hw" "$hh" "$hx" "$hy")
awk -v s="$share" 'BEGIN { exit !(s >= 0.4) }' || fail "the hatch lit $share of its box white"
quit
awk 'f == 2 { print "0"; f = 0; next } f { f++ } $0 == "$FILLMODE" { f = 1 } { print }' \
  "$hatch" >"$work/nofill.dxf"
grep -A2 -x '$FILLMODE' "$work/nofill.dxf" | tail -1 | grep -qx 0 || fail "no \$FILLMODE 0 written"
run C.UTF-8 nofill.log "$work/nofill.dxf"
type_line Z
type_line A
shot nofill
lit=$(convert "$work/nofill.view.png" -threshold 10% -format "%[fx:mean*w*h]" info:)
awk -v n="$lit" 'BEGIN { exit !(n == 0) }' || fail "with FILLMODE 0 the view lit $lit pixels"
quit
rm -rf "$work"
echo "e2e tools: passed"
