#!/usr/bin/env bash
# End to end, annotation in the drawing view, read from screen grabs: TS1's angular dimension,
# opened zoomed in (a copy of TS1.dxf whose active viewport shows 3 units around it), has filled
# arrowheads and its text reads "45°" with no "?"; the leader 9DD of libredwg/2010/Leader.dwg
# lights its path from arrow to tolerance frame as the drawing opens, and a copy of its DXF twin
# zoomed in on it shows the path and the filled arrowhead.
#   AnnotationE2E.sh <lumdex-viewer> <lumdex_e2e_check> <lumdex-dwgconvert> <corpus> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/RunSetup.sh"
viewer=$1 check=$2 convert=$3 work=$5
corpus=$(realpath -s -m "$4")
run_folder "$work"
export LUMDEX_RESPONDER=/dev/null
export LUMDEX_SHELL_RECORD="$work/shell.record" LUMDEX_UPDATE_HOST=127.0.0.1:1
# A failure keeps no picture of the screen.
fail_grab=
source "$(dirname "${BASH_SOURCE[0]}")/MapPlaces.sh"
source "$(dirname "${BASH_SOURCE[0]}")/ScreenText.sh"

# The drawing's text in a region (left top right bottom) of a grabbed picture, read by OCR on one
# line: its strokes a pixel wide thickened, dark on light, three times larger.
#   picture_text <picture> <name> <left> <top> <right> <bottom>
picture_text() {
  local picture=$1 name=$2 left=$3 top=$4 right=$5 bottom=$6
  convert "$picture" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
    -colorspace Gray -morphology Dilate Octagon:1 -negate -filter Catrom -resize 300% \
    -bordercolor white -border 20 "$work/$name.ocr.png"
  tesseract "$work/$name.ocr.png" - -l eng --psm 7 2>/dev/null | tr '\n' ' '
}

# A fresh profile in its own home, drawing through "WinGDI.txv".
profile() {
  local home=$work/$1
  rm -rf "$home"
  mkdir -p "$home/.config/Quenrix"
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenrix\\Plenvo Plus\\Options]\n"DisplayDevice"="WinGDI.txv"\n' \
    >"$home/.config/Quenrix/registry.reg"
  export HOME=$home XDG_CONFIG_HOME=$home/.config
}

# The active viewport of a DXF file: centre x, centre y, height and width / height.
active_view() {
  awk '
    { sub(/\r$/, "") }
    NR % 2 == 1 { code = $0; next }
    code ~ /^ *0$/ { active = 0; table = ($0 == "VPORT") }
    table && code ~ /^ *2$/ && $0 == "*Active" { active = 1 }
    active && code ~ /^ *12$/ { x = $0 }
    active && code ~ /^ *22$/ { y = $0 }
    active && code ~ /^ *40$/ { h = $0 }
    active && code ~ /^ *41$/ { a = $0; print x, y, h, a; exit }' "$1"
}

# Opens a drawing, grabs the screen once it has drawn: show <name> <drawing>
show() {
  profile "$1"
  LUMDEX_GRAB="$work/$1.png" LUMDEX_GRAB_DELAY_MS=8000 LUMDEX_UI_MAP="$work/$1.map" \
    timeout 120 "$viewer" "$2" 2>"$work/$1.err" || fail "the $1 viewer ended with $?"
}

# World points to screen points of a view showing (centre, height, aspect) fitted into the map's
# view, whose device reaches down under the layout tabs: screen <map> <cx> <cy> <height> <aspect>
# <x> <y> [<x> <y> ...], as "x,y/x,y/...".
screen() {
  local map=$1 left top right bottom
  shift
  read -r left top right _ < <(place view "$map")
  read -r _ _ _ bottom < <(place layouttabs "$map")
  awk -v l="$left" -v t="$top" -v r="$right" -v b="$bottom" -v args="$*" 'BEGIN {
    n = split(args, v, " ")
    cx = v[1]; cy = v[2]; h = v[3]; a = v[4]
    w = r - l; hh = b - t
    scale = w / (h * a) < hh / h ? w / (h * a) : hh / h
    out = ""
    for (i = 5; i < n; i += 2)
      out = out (out == "" ? "" : "/") sprintf("%.1f,%.1f", l + w / 2 + (v[i] - cx) * scale,
                                                 t + hh / 2 - (v[i + 1] - cy) * scale)
    print out }'
}

# TS1: the angular dimension 19A, its text "45°" about (26.80, 47.60), zoomed to 3 units.
zoomed_copy "$corpus/libredwg/2000/TS1.dxf" "$work/ts1.dxf" 27.0 46.5 3.0
read -r _ _ _ aspect < <(active_view "$work/ts1.dxf")
show ts1 "$work/ts1.dxf"
"$check" "$work/ts1.png" "$work/ts1.map" view filled=200:view || fail "the TS1 arrowheads"
IFS=/ read -r corner1 corner2 < <(screen "$work/ts1.map" 27.0 46.5 3.0 "$aspect" \
  26.45 47.78 27.15 47.42)
IFS=, read -r x0 y0 <<<"$corner1"
IFS=, read -r x1 y1 <<<"$corner2"
read=$(picture_text "$work/ts1.png" ts1-text "${x0%.*}" "${y0%.*}" "${x1%.*}" "${y1%.*}")
[[ $read != *"?"* ]] || fail "the TS1 angle reads \"$read\""
text_holds "$read" "45°" 0 || fail "the TS1 angle reads \"$read\", not \"45°\""

# Leader 9DD: from its arrow at (17.20, 17.21) over four more vertices to its tolerance frame.
leader=(17.20132719194104 17.20681379236364 18.62513096229394 17.56262953500775
  19.28618268575751 17.56262953500775 19.8689346484682 16.80016719146989
  20.04893464846821 16.80016719146989)
# The DWG as it opens, in its stored view (read from the DXF the converter writes of it).
"$convert" "$corpus/libredwg/2010/Leader.dwg" "$work/leader-dwg.dxf" --release 2010 \
  >"$work/convert.log" 2>&1 ||
  fail "no DXF of the DWG"
read -r cx cy height aspect < <(active_view "$work/leader-dwg.dxf")
show leader "$corpus/libredwg/2010/Leader.dwg"
path=$(screen "$work/leader.map" "$cx" "$cy" "$height" "$aspect" "${leader[@]}")
"$check" "$work/leader.png" "$work/leader.map" view "path=$path:view" || fail "the leader"
# The DXF twin zoomed in: the path, and the arrowhead filled.
zoomed_copy "$corpus/libredwg/2010/Leader.dxf" "$work/leader-zoomed.dxf" 18.65 17.2 3.0
read -r _ _ _ aspect < <(active_view "$work/leader-zoomed.dxf")
show leader-zoomed "$work/leader-zoomed.dxf"
path=$(screen "$work/leader-zoomed.map" 18.65 17.2 3.0 "$aspect" "${leader[@]}")
"$check" "$work/leader-zoomed.png" "$work/leader-zoomed.map" view "path=$path:view" \
  filled=100:view || fail "the zoomed leader"
rm -rf "$work"
echo "e2e: annotation passed"
