#!/usr/bin/env bash
# End to end, the Direct3D display device on one virtual display: with "Options"/"DisplayDevice"
# = "WinDirectX.txv" in a fresh profile a line drawing opens without message 363, its view black
# at the corners with the line's pixels along its slope; the five visual-style buttons are
# enabled (their icons not the greyed form of "WinGDI.txv"); a drawing of 3D faces shown
# "三维真实" is redrawn shaded and "二维线框" brings the first picture back. Screenshots are taken
# from outside once the screen is idle.
#   DirectXE2E.sh <lumdex-viewer> <corpus> <work folder>
set -euo pipefail
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
viewer=$1 work=$3
corpus=$(realpath -s -m "$2")
rm -rf "$work"
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb LUMDEX_RESPONDER=/dev/null
export LUMDEX_SHELL_RECORD="$work/shell.record" LUMDEX_UPDATE_HOST=127.0.0.1:1
export LIBGL_ALWAYS_SOFTWARE=1
running=
fail() {
  echo "e2e: $*" >&2
  import -window root "$work/failure.png" 2>/dev/null || true
  [[ -n $running ]] && kill -9 "$running" 2>/dev/null
  exit 1
}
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
focus() {
  for window in $(xdotool search --pid "$1" --name "^Tuvexa"); do
    xdotool windowfocus --sync "$window" || true
  done
}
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
# The drawing view above its tab strip once the screen is idle, the mouse outside it:
# view_shot <map> <name>.
view_shot() {
  local left top right bottom tabsTop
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
echo "e2e: passed"
