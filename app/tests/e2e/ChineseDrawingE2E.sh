#!/usr/bin/env bash
# End to end, read off the X screen: a user opens a drawing with Chinese SHX text in the viewer laid
# out as an install (bin/ beside share/lumdex, two plot-style tables of the corpus in its
# "Plot Styles"). The text draws as strokes (the same viewer without the program's data, and with
# no installed face to draw what SHX fonts lack, draws "?" shapes, with far less ink); Chinese
# text handed over in a style whose SHX font has no big font draws from the program's alternate
# big font, with far more ink than the "?" marks a character no font has would draw; the document
# tabs read their whole labels; the status bar shows the
# clicked point's coordinates without the earlier "就绪" under them; the page set-up shows its
# printer and paper in closed one-row combo boxes, and its plot-style list the two tables.
#   ChineseDrawingE2E.sh <lumdex-viewer> <build's share/lumdex> <corpus> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/RunSetup.sh"
viewer=$1 data=$(realpath "$2") corpus=$3 work=$4
drawing=$corpus/libredwg/2013/gh109_1.dwg
run_folder "$work"
export LUMDEX_UPDATE_HOST=127.0.0.1:1
export LUMDEX_SHELL_RECORD="$work/shell.record" OMP_THREAD_LIMIT=1
pid=
# place, centre, wait_for; screen_text, text_holds, expect_text, wait_settled.
source "$(dirname "${BASH_SOURCE[0]}")/MapPlaces.sh"
source "$(dirname "${BASH_SOURCE[0]}")/ScreenText.sh"

# Two program trees: one with the program's data, one without. A hard link keeps the viewer's own
# path, from which it finds its data; a copy where links cannot be made.
for tree in full bare; do
  mkdir -p "$work/$tree/bin"
  ln "$viewer" "$work/$tree/bin/lumdex-viewer" 2>/dev/null ||
    cp "$viewer" "$work/$tree/bin/lumdex-viewer"
done
mkdir -p "$work/full/share/lumdex/Plot Styles" "$work/full/share/lumdex/Resource"
ln -s "$data/Fonts" "$work/full/share/lumdex/Fonts"
cp "$corpus/ezdxf/tests/test_08_addons/ctbtest.ctb" "$corpus/ezdxf/tests/test_08_addons/stbtest.stb" \
  "$work/full/share/lumdex/Plot Styles/"

# A start with a fresh profile; back once the drawing view is mapped, the splash over it gone and
# the screen settled.
start() { # tree [fontconfig file]
  local home=$work/$1/home
  mkdir -p "$home/.config"
  local fonts=()
  [[ -n ${2:-} ]] && fonts=("FONTCONFIG_FILE=$2")
  env "${fonts[@]}" HOME="$home" XDG_CONFIG_HOME="$home/.config" LUMDEX_UI_MAP="$work/$1.map" \
    LUMDEX_OUTPUT_LOG="$work/$1.log" "$work/$1/bin/lumdex-viewer" "$drawing" 2>"$work/$1.err" &
  pid=$!
  wait_for "grep -q '^view' '$work/$1.map' 2>/dev/null && ! grep -q '^splash' '$work/$1.map'"
  wait_settled
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}
# The drawn share of the drawing view, read off the screen (the model background is black).
ink() { # name map
  local left top right bottom
  read -r left top right bottom < <(place view "$2") || fail "no view in $2"
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$work/$1.png"
  convert "$work/$1.png" -fill white +opaque black -format "%[fx:round(mean*w*h)]" info:
}

# The bare tree sees no installed face: the Chinese face that draws what SHX fonts lack is gone.
mkdir -p "$work/bare/no-fonts" "$work/bare/font-cache"
printf '<?xml version="1.0"?>\n<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n' \
  "$work/bare/no-fonts" "$work/bare/font-cache" >"$work/bare/fonts.conf"
start bare "$work/bare/fonts.conf"
without=$(ink bare-view "$work/bare.map")
stop

start full
with=$(ink full-view "$work/full.map")
echo "drawn pixels: $with with the program's fonts, $without without"
# The drawing's proxy graphics add the same ink to both; the strokes add a tenth more.
((with * 10 > without * 11)) || fail "the Chinese text did not draw with the program's fonts"

# The document tabs read whole, descenders and "_" included.
read -r left top right bottom < <(place tabs "$work/full.map") || fail "no tabs"
expect_text tabs "图纸文件列表 gh109_1.dwg" 2 "$left" "$top" "$right" "$bottom"

# The status bar: "就绪" once idle; a click in the view shows the point's coordinates, and none of
# the earlier text stays under them.
read -r left top right bottom < <(place status "$work/full.map") || fail "no status bar"
import -window root -crop "40x$((bottom - top))+$left+$top" +repage "$work/ready.png"
focus "$pid"
read -r x y < <(centre view "$work/full.map")
xdotool mousemove "$x" "$y" click 1
wait_settled
expect_text coordinates "X=" 0 "$left" "$top" "$right" "$bottom"
import -window root -crop "40x$((bottom - top))+$left+$top" +repage "$work/coordinates-start.png"
# Text pixels (far from the bar's colour) of "就绪" that are text in the new picture too: all of
# them when the old text stayed under the new one.
overlap=$(convert "$work/ready.png" "$work/coordinates-start.png" -colorspace Gray \
  -threshold 50% -compose Multiply -composite -format "%[fx:mean]" info:)
ready=$(convert "$work/ready.png" -colorspace Gray -threshold 50% -format "%[fx:mean]" info:)
awk -v o="$overlap" -v r="$ready" 'BEGIN { exit !(r > 0.02 && o < 0.8 * r) }' ||
  fail "the status bar keeps the earlier text under the new one ($overlap of $ready)"

# The page set-up (Ctrl+P): its closed combo boxes show the printer and the paper (drawn as blocks
# of their dropped height, they showed nothing); the plot-style list holds the two tables of the
# program's plot-style folder.
xdotool key ctrl+p
wait_for 'xdotool search --pid "$pid" --name "打印页面设置" >/dev/null'
wait_settled
# The dialog is centred on the frame, which fills the screen. The plot-style box shows "None"; its
# word box (tesseract's TSV) places the rows: the printer's box left of it, the paper's below that.
X=240 Y=252
import -window root -crop 800x520+$X+$Y +repage "$work/page-setup.png"
convert "$work/page-setup.png" -colorspace Gray -filter Catrom -resize 300% "$work/boxes.png"
read -r bx by < <(tesseract "$work/boxes.png" - -l eng --psm 11 tsv 2>/dev/null |
  awk -F'\t' '$12 ~ /None/ { print int(($7 + $9 / 2) / 3), int(($8 + $10 / 2) / 3); exit }') ||
  fail "no plot-style box reading None"
expect_text printer "DWG To PDF.pc3" 2 "$((X + bx - 540))" "$((Y + by - 12))" "$((X + bx + 40))" \
  "$((Y + by + 12))"
expect_text paper "ISO A3" 1 "$((X + bx - 560))" "$((Y + by + 74))" "$((X + bx - 40))" \
  "$((Y + by + 98))"
xdotool mousemove "$((X + bx))" "$((Y + by))" click 1
wait_settled
expect_text plot-styles "ctbtest.ctb stbtest.stb" 2 "$((X + bx - 170))" "$((Y + by + 10))" \
  "$((X + bx + 30))" "$((Y + by + 80))" block
xdotool key Escape
sleep 0.3
xdotool key Escape
wait_settled

# One TEXT far from the default view (which then opens at the extents), in the Standard style
# ("txt", no big font).
text_drawing() { # name text
  printf '  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  8\n0\n 10\n1000.0\n 20\n1000.0\n 30\n0.0\n 40\n10.0\n  1\n%s\n  0\nENDSEC\n  0\nEOF\n' \
    "$2" >"$work/$1.dxf"
}
# The drawing handed over to the running viewer, its ink once it shows.
handed_ink() { # name
  HOME=$work/full/home XDG_CONFIG_HOME=$work/full/home/.config timeout 60 \
    "$work/full/bin/lumdex-viewer" "$work/$1.dxf" >/dev/null || fail "the hand-over of $1.dxf failed"
  wait_for "grep -q '^tab\.$1\.dxf' '$work/full.map'"
  wait_settled
  ink "$1-view" "$work/full.map"
}
text_drawing glyphs '\U+4E2D\U+6587\U+5B57\U+4F53'
text_drawing marks '????'
glyphs=$(handed_ink glyphs)
marks=$(handed_ink marks)
echo "drawn pixels: $glyphs for four Chinese characters, $marks for four question marks"
((glyphs * 2 > marks * 3)) ||
  fail "the characters the style's fonts lack did not draw from the program's big font"
stop
rm -rf "$work"
echo "e2e: passed"
