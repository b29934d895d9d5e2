#!/usr/bin/env bash
# End to end on Line.dwg under a virtual display, the viewer in a program tree of its own whose
# plot-style folder holds the shipped table monochrome.ctb and red.ctb, the same with Color_1 red
# as the editor's Save As writes it: Ctrl+P, the page set-up picks red.ctb and presses "...": the
# plot-style editor opens on it, its style list runs from Color_1 to Color_255 and Color_1 shows
# "Red" with a red swatch. Ctrl+P again through the page set-up to the print dialog, which is
# painted within 2 s of being asked for, its labels read without "&".
#   PlotStyleE2E.sh <lumdex-viewer> <Line.dwg> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/RunSetup.sh"
viewer=$1 line=$2 work=$3
run_folder "$work" home/.config spool
export LUMDEX_UPDATE_HOST=127.0.0.1:1
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" LC_ALL=C.UTF-8
export LUMDEX_RESPONDER="$work/answers" LUMDEX_RESPONDER_LOG="$work/questions"
export LUMDEX_SPOOLER="fake:$work/spool" LUMDEX_SHELL_RECORD="$work/shell.record"
# The program's tree: the viewer (a hard link keeps its own path, from which it finds its data; a
# copy where links cannot be made) and its data, the plot-style folder a copy with red.ctb added.
data="$(dirname "$viewer")/../share/lumdex"
mkdir -p "$work/tree/bin" "$work/tree/share/lumdex/Plot Styles"
ln "$viewer" "$work/tree/bin/lumdex-viewer" 2>/dev/null || cp "$viewer" "$work/tree/bin/lumdex-viewer"
for entry in "$data"/*; do
  [[ $(basename "$entry") == "Plot Styles" ]] || ln -s "$(realpath "$entry")" "$work/tree/share/lumdex/"
done
styles="$work/tree/share/lumdex/Plot Styles"
cp "$data/Plot Styles/monochrome.ctb" "$styles/"
# A table file: 48 bytes of header, the Adler-32 of the compressed text, the text's length and
# the compressed length, then the zlib stream of the text; a colour is 0xC3RRGGBB as a signed
# number.
python3 - "$styles/monochrome.ctb" "$styles/red.ctb" <<'PYTHON'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
text = zlib.decompress(data[60:]).decode("latin-1")
first = text.index(" 0{")
end = text.index("}", first)
red = str(0xC3FF0000 - (1 << 32))
block = "\n".join(line.split("=")[0] + "=" + red if line.strip().split("=")[0] in ("color", "mode_color")
                   else line for line in text[first:end].split("\n"))
text = (text[:first] + block + text[end:]).encode("latin-1")
packed = zlib.compress(text)
open(sys.argv[2], "wb").write(data[:48] + struct.pack("<III", zlib.adler32(packed), len(text), len(packed)) + packed)
PYTHON
viewer="$work/tree/bin/lumdex-viewer"
# The page set-up's OK writes PlotConfig.ini beside the program when that folder is writable.
ini="$(dirname "$viewer")/PlotConfig.ini"
pid=
# A failure takes the page set-up's file back.
on_fail() {
  rm -f "$ini"
}
# place, centre, wait_for; screen_text, text_holds, wait_settled.
source "$(dirname "${BASH_SOURCE[0]}")/MapPlaces.sh"
source "$(dirname "${BASH_SOURCE[0]}")/ScreenText.sh"
tab=$'\t'

# The page set-up (captioned "打印") picks the table and presses "..." (1269), then is cancelled
# once the editor, left to the test, is closed; the second page set-up prints to the test printer
# and the print dialog is left to the test.
printf '%s\n' "Cancel${tab}1268=red.ctb${tab}1269=1" Wait \
  "OK${tab}1143=Lumdex Test Printer${tab}1135=A4" Wait >"$work/answers"
: >"$work/questions"
LUMDEX_OUTPUT_LOG="$work/output.log" LUMDEX_UI_MAP="$work/map" "$viewer" "$line" \
  2>"$work/viewer.err" &
pid=$!
wait_for '[[ -s "$work/map" ]] && grep -q "^view" "$work/map"'
read -r vleft vtop vright vbottom < <(place view "$work/map") || fail "no view"
focus "$pid"
# Ctrl+P until the page set-up is asked (a key pressed before the view has the focus is lost).
for _ in $(seq 10); do
  xdotool mousemove $(((vleft + vright) / 2)) $(((vtop + vbottom) / 2)) click 1
  xdotool key ctrl+p
  for _ in $(seq 15); do
    [[ -s "$work/questions" ]] && break 2
    sleep 0.2
  done
done

# The editor, on its form-view tab: the style list begins with Color_1 and ends with Color_255.
wait_for 'grep -q "^pstable\.tab\.格式视图" "$work/map"'
grep -qP '^Dialog\t打印样式表编辑\t' "$work/questions" || fail "no editor: $(cat "$work/questions")"
read -r x y < <(centre pstable.tab.格式视图 "$work/map")
xdotool mousemove "$x" "$y" click 1
wait_for 'grep -q "^pstable\.list" "$work/map"'
wait_settled
read -r left top right bottom < <(place pstable.list "$work/map")
first=$(screen_text styles-first "$left" "$top" "$right" "$bottom" block)
text_holds "$first" "Color_1" 1 || fail "the style list begins \"$first\""
# Color_1, selected, in its colour field (1223, a drop-down list whose window holds the list's
# height too): the name of the colour and its swatch.
read -r cleft ctop cright _ < <(place pstable.control.1223 "$work/map")
colour=$(screen_text colour "$cleft" "$ctop" "$cright" $((ctop + 24)))
text_holds "$colour" "Red" 0 && ! text_holds "$colour" "Custom" 1 ||
  fail "Color_1's colour reads \"$colour\""
swatch=$(convert "$work/colour.png" -fx '(r > 0.8 && g < 0.2 && b < 0.2) ? 1 : 0' -format "%[fx:mean*w*h]" info:)
awk -v n="$swatch" 'BEGIN { exit !(n >= 50) }' || fail "Color_1's swatch has $swatch red pixels"
# The scroll bar's thumb dragged to the bottom of the list.
xdotool mousemove $((right - 9)) $((top + 22)) mousedown 1
for step in 1 2 3 4; do
  xdotool mousemove $((right - 9)) $((top + 22 + step * (bottom - top) / 3))
  sleep 0.1
done
xdotool mouseup 1
wait_settled
last=$(screen_text styles-last "$left" "$top" "$right" "$bottom" block)
text_holds "$last" "Color_255" 1 || fail "the style list ends \"$last\""
read -r x y < <(centre pstable.control.2 "$work/map")
xdotool mousemove "$x" "$y" click 1
wait_for '(($(grep -cP "^Dialog\t打印\t" "$work/questions") == 1)) && ! grep -q "^pstable" "$work/map"'

# The print dialog: the visible window of the program named "打印" once the page set-up has been
# answered (the third question of that caption would be a second page set-up).
print_dialog() {
  visible_window "$pid" 打印
}
xdotool mousemove $(((vleft + vright) / 2)) $(((vtop + vbottom) / 2)) click 1
xdotool key ctrl+p
wait_for '(($(grep -cP "^Dialog\t打印\t" "$work/questions") >= 3))'
asked=$(date +%s.%N)
# Pictures of the dialog for 2 s after it was asked for; one of them must be its settled picture
# (whose labels are then read), so that it was painted in that time.
shots=0
while awk -v a="$asked" -v n="$(date +%s.%N)" 'BEGIN { exit !(n - a < 2) }'; do
  if dialog=$(print_dialog); then
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$work/early$shots.png"
    shots=$((shots + 1))
  fi
  sleep 0.1
done
wait_for 'dialog=$(print_dialog)'
wait_settled
eval "$(xdotool getwindowgeometry --shell "$dialog")"
import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$work/settled.png"
painted=
for ((i = 0; i < shots; i++)); do
  different=$(compare -metric AE -fuzz 3% "$work/early$i.png" "$work/settled.png" null: 2>&1 ||
    true)
  [[ ${different%% *} == 0 ]] && painted=$i && break
done
[[ -n $painted ]] || fail "the print dialog was not painted within 2 s ($shots pictures)"
labels=$(screen_text print-labels "$X" "$Y" $((X + WIDTH * 26 / 100)) $((Y + HEIGHT * 38 / 100)) block)
[[ $labels != *"&"* ]] || fail "the labels read \"$labels\""
text_holds "$labels" "打印机(N):" 0 && text_holds "$labels" "纸张(Z):" 2 ||
  fail "the labels read \"$labels\""
xdotool windowfocus --sync "$dialog" || true
xdotool key Escape
wait_for '! print_dialog >/dev/null'
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
rm -f "$ini"
rm -rf "$work"
echo "e2e plot styles: passed"
