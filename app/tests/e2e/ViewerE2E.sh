#!/usr/bin/env bash
# End to end, on one virtual display: the real program with a fresh profile opens the sample
# drawing; its output log names the file and its picture shows the Chinese interface as glyphs and
# the drawing view with the model background, the drawing and its layout tabs, in ribbon mode
# too. A second start hands its file to the running copy and ends, also after a copy started with
# "-exit" beside it ended, and at once for a damaged file; after the running copy is killed a new
# start comes up; "-exit" ends after start-up; a file of an unknown kind goes to the desktop's
# "open"; the options sheet reads its tip styles in Chinese.
# The update host on the loopback brings bulletins and the two desktop alerts.
#   ViewerE2E.sh <lumdex-viewer> <lumdex_e2e_check> <sample.dwg> <second.dwg> <work folder>
#                <lumdex_e2e_update_server>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/RunSetup.sh"
viewer=$1 check=$2 sample=$3 second=$4 work=$5 updates=$6
run_folder "$work" home
export XDG_CONFIG_HOME="$work/home/.config" HOME="$work/home"
export LUMDEX_RESPONDER=/dev/null LUMDEX_SHELL_RECORD="$work/shell.record"
# The update download stays on the machine.
export LUMDEX_UPDATE_HOST=127.0.0.1:1
# A failure keeps no picture of the screen.
fail_grab=
# wait_for, wait_settled.
source "$(dirname "${BASH_SOURCE[0]}")/MapPlaces.sh"
source "$(dirname "${BASH_SOURCE[0]}")/ScreenText.sh"

# The checker itself refuses missing-glyph boxes: hollow rectangles of one shape.
convert -size 100x20 xc:white -fill none -stroke black -draw "rectangle 5,3 14,16" \
  -draw "rectangle 25,3 34,16" -draw "rectangle 45,3 54,16" "$work/boxes.png"
printf 'boxes\t0\t0\t100\t20\n' >"$work/boxes.map"
if "$check" "$work/boxes.png" "$work/boxes.map" boxes 2>/dev/null; then
  fail "the checker took boxes for glyphs"
fi

# The sample, pictured once it has started.
LUMDEX_GRAB="$work/sample.png" LUMDEX_UI_MAP="$work/sample.map" \
  LUMDEX_OUTPUT_LOG="$work/sample.log" timeout 120 "$viewer" "$sample" ||
  fail "the viewer ended with $?"
grep -qF "打开文件<$sample>" "$work/sample.log" || fail "the log lacks the open"
# The sample's own view leaves most of the drawing view black: 0.50% of it is drawn.
"$check" "$work/sample.png" "$work/sample.map" menu caption.local caption.output prompt status \
  tabs view ink=0.004:view layouttabs || fail "the picture"

# Typed commands into the command window; QUIT ends the program with 0 within 2 s.
LUMDEX_OUTPUT_LOG="$work/typed.log" LUMDEX_UI_MAP="$work/typed.map" "$viewer" "$sample" \
  2>"$work/typed.err" &
typed=$!
for _ in $(seq 300); do
  [[ -s "$work/typed.map" ]] && break
  sleep 0.2
done
read -r _ _ top right bottom < <(grep '^prompt' "$work/typed.map") || fail "no prompt in the map"
# The splash closes at the latest after 2 s; then the frame takes the focus and the input line
# the click.
sleep 2.5
focus "$typed"
xdotool mousemove $((right + 30)) $(((top + bottom) / 2)) click 1
sleep 0.5
for line in zoom a PA; do
  xdotool type --delay 30 "$line"
  xdotool key Return
  sleep 0.3
done
for expected in "命令：zoom" "[全部(A)]/放大(I)/缩小(O)/窗口(W)/原始大小(P)]a" "命令：PA" \
  "*无效的命令*"; do
  # A loaded machine may handle the last line after the typing ends: wait up to 10 s for it.
  for _ in $(seq 50); do
    grep -qxF "$expected" "$work/typed.log" && break
    sleep 0.2
  done
  grep -qxF "$expected" "$work/typed.log" || fail "the log lacks $expected"
done
xdotool type --delay 30 QUIT
xdotool key Return
for _ in $(seq 200); do
  kill -0 "$typed" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$typed" 2>/dev/null; then
  kill -9 "$typed"
  fail "QUIT did not end the program within 20 s"
fi
wait "$typed" || fail "QUIT ended the program with $?"

# Single instance: B hands its file to A and ends.
# The running copy answers no question: a hand-over that waited for its open would never end.
env -u LUMDEX_RESPONDER LUMDEX_OUTPUT_LOG="$work/a.log" "$viewer" "$sample" 2>"$work/a.err" &
first=$!
for _ in $(seq 300); do
  grep -qF "$sample" "$work/a.log" 2>/dev/null && break
  sleep 0.2
done
timeout 30 "$viewer" "$second" || fail "the second start ended with $?"
for _ in $(seq 50); do
  grep -qF "打开文件<$second>" "$work/a.log" && break
  sleep 0.2
done
grep -qF "打开文件<$second>" "$work/a.log" || fail "the running copy did not open the file"
# A copy that only starts and ends ("-exit") leaves the running copy's channel alone: the next
# start still hands over.
timeout 60 "$viewer" -exit || fail "-exit beside the running copy ended with $?"
timeout 30 "$viewer" "$sample" || fail "the start after -exit ended with $?"
wait_for '[[ $(grep -cF "打开文件<$sample>" "$work/a.log") == 2 ]]'
# A damaged file is handed over at once: the second start ends while the running copy's error
# message, which nobody answers, is still up. The documents stay on the screen under it: all but
# the box's share of the screen is as it was.
head -c 4096 /dev/urandom >"$work/damaged.dwg"
wait_settled
import -window root "$work/before-damaged.png"
timeout 30 "$viewer" "$work/damaged.dwg" || fail "the damaged hand-over ended with $?"
wait_for 'grep -qF "$work/damaged.dwg" "$work/a.log"'
sleep 2
import -window root "$work/damaged-box.png"
changed=$(compare -metric AE "$work/before-damaged.png" "$work/damaged-box.png" null: 2>&1 || true)
((${changed%%.*} < 1280 * 1024 / 20)) ||
  fail "the documents are hidden while the error box is up ($changed pixels changed)"
# "-r" never hands over: a second main window comes up.
LUMDEX_GRAB="$work/restart.png" LUMDEX_OUTPUT_LOG="$work/restart.log" timeout 120 "$viewer" -r ||
  fail "-r ended with $?"
[[ -s "$work/restart.png" ]] && grep -qF "创建图纸文件列表视图" "$work/restart.log" ||
  fail "-r did not start a copy of its own"
kill -9 "$first"
wait "$first" 2>/dev/null || true
# The killed copy's socket does not block the next start.
LUMDEX_GRAB="$work/after.png" timeout 120 "$viewer" "$second" || fail "no start after the kill"
[[ -s "$work/after.png" ]] || fail "no picture after the kill"

timeout 60 "$viewer" -exit || fail "-exit ended with $?"

# "-s" saves the opened drawing; the copy opens again.
LUMDEX_RESPONDER_LOG="$work/save.questions" timeout 120 "$viewer" "$sample" "-s$work/saved.dwg" \
  -exit || fail "the save ended with $?"
[[ -s "$work/saved.dwg" ]] || fail "nothing saved"
LUMDEX_RESPONDER_LOG="$work/saved.questions" timeout 120 "$viewer" "$work/saved.dwg" -exit ||
  fail "the saved drawing did not open"
[[ ! -s "$work/saved.questions" ]] || fail "opening the saved drawing asked: $(cat "$work/saved.questions")"

# Ribbon mode from the profile ("Options"/"ApplicationToolMode" "0").
registry="$XDG_CONFIG_HOME/Quenrix/registry.reg"
sed -i 's|^\[HKEY_CURRENT_USER\\Software\\Quenrix\\Plenvo Plus\\Options\]$|&\n"ApplicationToolMode"="0"|' \
  "$registry"
grep -q '"ApplicationToolMode"="0"' "$registry" || fail "no tool mode in the profile"
# The drawing shows once the program is idle, on the screen as a user sees it.
LUMDEX_UI_MAP="$work/ribbon.map" LUMDEX_OUTPUT_LOG="$work/ribbon.log" env -u LUMDEX_RESPONDER \
  "$viewer" "$sample" 2>"$work/ribbon.err" &
ribbon=$!
wait_for '[[ -s $work/ribbon.map ]] && grep -q "^view" "$work/ribbon.map"'
sleep 2.5
wait_settled
import -window root "$work/ribbon.png"
grep -q '^menu' "$work/ribbon.map" && fail "a menu bar in ribbon mode"
"$check" "$work/ribbon.png" "$work/ribbon.map" prompt tabs view ink=0.004:view ||
  fail "the ribbon picture"
# The ribbon's layer box names the drawing's current layer ("0") before it was ever opened, and
# after it was opened and closed again: its last 350 pixels are the box, whose text lies left of
# the arrow; pixels far from the box's ground there are text.
read -r left top right bottom < <(place ribbon.321 "$work/ribbon.map") || fail "no layer box"
layer_box_text() { # name: the number of text pixels in the closed box
  import -window root -crop "322x$((bottom - top - 6))+$((right - 346))+$((top + 3))" +repage \
    -colorspace Gray "$work/$1.png"
  convert "$work/$1.png" -fx "abs(u - p{300,h/2}) > 0.25" -format "%[fx:round(mean * w * h)]" info:
}
inked=$(layer_box_text layer-box-first)
((inked >= 10)) || fail "the layer box is empty before it was opened ($inked text pixels)"
xdotool mousemove "$((right - 175))" "$(((top + bottom) / 2))" click 1
sleep 1.5
xdotool key Escape
sleep 1.5
inked=$(layer_box_text layer-box)
((inked >= 10)) || fail "the closed layer box is empty ($inked text pixels)"
# Layer "0" (the list's first entry) switched off and on again through the box: the drawing view,
# its wipeouts included, shows what it showed before.
read -r vleft vtop vright vbottom < <(place view "$work/ribbon.map") || fail "no view"
import -window root -crop "$((vright - vleft))x$((vbottom - vtop))+$vleft+$vtop" +repage \
  "$work/layers-before.png"
for state in off on; do
  xdotool mousemove "$((right - 175))" "$(((top + bottom) / 2))" click 1
  sleep 1.5
  xdotool mousemove "$((right - 175))" "$((top + 7))" click 1
  sleep 1.5
  wait_settled
  import -window root -crop "$((vright - vleft))x$((vbottom - vtop))+$vleft+$vtop" +repage \
    "$work/layers-$state.png"
  changed=$(compare -metric AE "$work/layers-before.png" "$work/layers-$state.png" null: 2>&1 ||
    true)
  [[ $state == on ]] || ((${changed%%.*} > 1000)) || fail "layer 0 off changed $changed pixels"
done
((${changed%%.*} == 0)) || fail "layer 0 off and on again changed $changed pixels of the view"
# Full screen (全屏) on, a second drawing handed over, full screen off: both drawings are on the
# document tabs, and a click on each shows its drawing (the second one's is mostly cyan).
read -r x y < <(centre ribbon.32776 "$work/ribbon.map")
xdotool mousemove "$x" "$y" click 1
# Full screen hides the ribbon.
wait_for '! grep -q "^ribbon\.32776" "$work/ribbon.map"'
timeout 30 "$viewer" "$second" || fail "the hand-over in full screen ended with $?"
wait_for 'grep -qF "打开文件<$second>" "$work/ribbon.log"'
sleep 1
# The button that leaves full screen (关闭全屏显示) sits at the screen's upper left corner.
xdotool mousemove 30 18 click 1
sample_name=$(basename "$sample") second_name=$(basename "$second")
wait_for 'grep -qF "tab.$second_name" "$work/ribbon.map"'
sleep 1
read -r left top right bottom < <(place tabs "$work/ribbon.map")
expect_text fullscreen-tabs "$sample_name $second_name" 2 "$left" "$top" "$right" "$bottom"
cyan_in_view() { # the share of the drawing view's pixels that are cyan
  read -r left top right bottom < <(place view "$work/ribbon.map")
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$work/$1.png"
  convert "$work/$1.png" -fill black +opaque cyan -fill white -opaque cyan -colorspace Gray \
    -format "%[fx:mean]" info:
}
shows() { # tab, condition on the cyan share: the tab clicked, the view meets it within 30 s
  read -r x y < <(centre "tab.$1" "$work/ribbon.map")
  xdotool mousemove "$x" "$y" click 1
  wait_for "share=\$(cyan_in_view tab-$1) && perl -e \"exit !(\$share $2)\""
}
shows "$second_name" "> 0.002"
shows "$sample_name" "< 0.0005"
kill -9 "$ribbon"
wait "$ribbon" 2>/dev/null || true

# Announcements: the update host serves two bulletins, a pop-up and a newer version. The two
# alerts come up at the screen's lower right, "LastID" follows the file, a second start fetches
# again, and the file: link of bulletin 0 is never opened.
printf '%s\n' '[LumdexPlus]' 'COUNTADVS=2' 'ADVMES0=第一条公告' 'ADVURL0=file:///bin/sh' \
  'ADVMES1=第二条公告' 'ADVURL1=http://127.0.0.1:1/news' 'ADVPOPUP=1' 'ADVPOPUPID=5' \
  'VERSION=99.0' >"$work/update.xml"
mkfifo "$work/server.in"
"$updates" "$work/update.xml" <"$work/server.in" >"$work/server.out" &
server=$!
exec 7>"$work/server.in"
for _ in $(seq 50); do
  [[ -s "$work/server.out" ]] && break
  sleep 0.1
done
port=$(head -n1 "$work/server.out")
: >"$work/shell.record"
corner() { import -window root -crop 320x260+960+764 +repage "$1"; }
LUMDEX_UPDATE_HOST="127.0.0.1:$port" LUMDEX_UI_MAP="$work/bulletin.map" \
  LUMDEX_GRAB="$work/bulletin.png" LUMDEX_GRAB_DELAY_MS=32000 timeout 120 "$viewer" "$sample" &
shown=$!
for _ in $(seq 300); do
  [[ -s "$work/bulletin.map" ]] && break
  sleep 0.2
done
sleep 1
corner "$work/corner-before.png"
# Grabs AFTER with GRAB once a second, at most TRIES times, until it differs from BEFORE in more
# than LEAST pixels; the count of the last grab stays in $moved.
until_changed() {
  local tries=$1 least=$2 grab=$3 before=$4 after=$5
  for _ in $(seq "$tries"); do
    sleep 1
    "$grab" "$after"
    moved=$(compare -metric AE "$before" "$after" null: 2>&1 || true)
    ((${moved%%.*} > least)) && return 0
  done
  return 1
}
# The alerts rise at the lower right once the update file is read: polled, as a loaded machine
# may read it late.
alerted=0
until_changed 20 2000 corner "$work/corner-before.png" "$work/corner-after.png" && alerted=1
changed=$moved
# The notice bar rotates the two bulletins every 5 s once the update file was read.
read -r _ left top right bottom < <(grep '^notice' "$work/bulletin.map") || fail "no notice bar"
notice() {
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$1"
}
# Polled for up to two periods: under load the timer and the grabs both run late.
notice "$work/notice-1.png"
rotated=0
until_changed 12 10 notice "$work/notice-1.png" "$work/notice-2.png" && rotated=1
wait "$shown" || fail "the announcements run ended with $?"
((alerted)) || fail "no alerts at the lower right in 20 s ($changed pixels changed last)"
((rotated)) || fail "the notice bar did not rotate in 12 s ($moved pixels changed last)"
grep -qi '"LastID"=dword:00000005' "$registry" || fail "LastID did not follow the update file"
LUMDEX_UPDATE_HOST="127.0.0.1:$port" LUMDEX_GRAB="$work/bulletin2.png" \
  LUMDEX_GRAB_DELAY_MS=11000 timeout 120 "$viewer" "$sample" || fail "the second start ended with $?"
grep -qi '"LastID"=dword:00000005' "$registry" || fail "LastID changed on the second start"
exec 7>&-
wait "$server" || true
[[ $(grep -c '^GET /update/LumdexUpdate.xml HTTP/1.1' "$work/server.out") == 2 ]] ||
  fail "the update file was not fetched once a start: $(cat "$work/server.out")"
if grep -q 'bin/sh' "$work/shell.record"; then
  fail "a file: link was opened"
fi

# The options sheet, typed OPTIONS: its tip style box (right of "提示风格:") reads its first
# entry in Chinese.
LUMDEX_UI_MAP="$work/options.map" env -u LUMDEX_RESPONDER "$viewer" "$sample" \
  2>"$work/options.err" &
options=$!
wait_for '[[ -s $work/options.map ]] && grep -q "^prompt" "$work/options.map"'
sleep 2.5
focus "$options"
read -r _ top right bottom < <(place prompt "$work/options.map")
xdotool mousemove $((right + 30)) $(((top + bottom) / 2)) click 1
xdotool type --delay 30 OPTIONS
xdotool key Return
options_sheet() { # the visible window named "选项" of the program, if any
  visible_window "$options" 选项
}
wait_for 'sheet=$(options_sheet)'
wait_settled
eval "$(xdotool getwindowgeometry --shell "$sheet")"
expect_text options-tips "在屏幕提示中显示功能说明" 1 $((X + 266)) $((Y + 247)) $((X + 646)) $((Y + 273))
kill -9 "$options"
wait "$options" 2>/dev/null || true

# A file of an unknown kind goes to the desktop and the program ends.
: >"$work/shell.record"
echo x >"$work/x.xyz"
timeout 60 "$viewer" "$work/x.xyz" || true
[[ $(grep -c $'\topen\t' "$work/shell.record") == 1 ]] || fail "no shell open"
rm -rf "$work"
echo "e2e: passed"
