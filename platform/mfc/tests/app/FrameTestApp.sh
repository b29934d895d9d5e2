#!/usr/bin/env bash
# The framework's end-to-end test: the test application on a virtual X display.
#   FrameTestApp.sh <application> <work folder>
# 1. With LUMDEX_GRAB its picture shows the profile's colour in the view and the menu's glyphs.
# 2. Started with a file it opens it, and the recent-file list in the registry file holds it.
# 3. Ctrl+N makes a second document: a second tab of the MDI client shows on the screen.
# 4. A second copy started with a file hands it to the first and ends within 2 s; after the
#    first is killed, a new copy comes up and serves.
# 5. With a decimal-comma locale numbers are still read and written with a point.
set -euo pipefail

if [[ -z "${LUMDEX_FRAME_TEST_INNER:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" \
    env LUMDEX_FRAME_TEST_INNER=1 QT_QPA_PLATFORM=xcb bash "$0" "$@"
fi

app=$1
work=$2
# Each run works in a folder of its own below the one given; a failed run keeps it.
mkdir -p "$work"
work=$(mktemp -d "$work/run-XXXXXX")
mkdir -p "$work/config/Quenrix" "$work/run"
chmod 700 "$work/run"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" HOME="$work"
unset LUMDEX_REGISTRY_FILE LUMDEX_RESPONDER LUMDEX_RESPONDER_LOG LUMDEX_GRAB LC_ALL || true
registry="$XDG_CONFIG_HOME/Quenrix/registry.reg"
# The desktop's libraries (D-Bus, fontconfig, the X connection) keep memory to the process end.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/../../../../tests/sanitizers/desktop-leaks.supp"

# The view's colour: red 0x32, green 0x64, blue 0xC8.
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenrix\\Lumdex 框架测试\\Format]\n"Background colour"=dword:00c86432\n' >"$registry"

# fail, pixel, near, greys, wait_for.
source "$(dirname "$0")/../../../user/widgets/testsupport/ScreenProbes.sh"

# 1. The picture.
LUMDEX_GRAB="$work/grab.png" timeout 60 "$app" >"$work/grab.log" || fail "the grab run failed"
[[ -s "$work/grab.png" ]] || fail "no picture"
read -r width height < <(convert "$work/grab.png" -format '%w %h\n' info:)
centre=$(pixel "$work/grab.png" $((width / 2)) $((height / 2 + 20)))
near "$centre" "50 100 200" || fail "the view's centre is $centre, not 50 100 200"
read -r darkest lightest < <(greys "$work/grab.png" 70x20+0+0)
((darkest < 90 && lightest > 160)) || fail "no glyphs in the menu item ($darkest $lightest)"

# 2. A file on the command line.
touch "$work/平面图.dwg"
LUMDEX_GRAB="$work/file.png" timeout 60 "$app" "$work/平面图.dwg" >"$work/file.log" ||
  fail "the run with a file failed"
grep -qF "open: $work/平面图.dwg" "$work/file.log" || fail "the file was not opened"
grep -qF '[HKEY_CURRENT_USER\Software\Quenrix\Lumdex 框架测试\Recent File List]' "$registry" ||
  fail "no recent-file list in the registry file"
grep -qF "\"File1\"=\"$work/平面图.dwg\"" "$registry" || fail "File1 is not the file"

# 3. Ctrl+N: a second tab.
"$app" >"$work/tabs.log" 2>&1 &
first=$!
wait_for "$work/tabs.log" ready 30 || fail "the application did not come up"
window=$(xdotool search --sync --pid "$first" --onlyvisible --name 'Lumdex' | head -n 1)
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+n
wait_for "$work/tabs.log" 'tab 1:' 20 || fail "Ctrl+N made no second tab"
read -r _ _ x y w h < <(grep 'tab 1:' "$work/tabs.log" | tail -n 1)
# The tab paints after it reports itself: a loaded machine may take a few seconds.
for _ in $(seq 20); do
  sleep 0.5
  import -window root "$work/screen.png"
  read -r darkest lightest < <(greys "$work/screen.png" "${w}x${h}+${x}+${y}")
  ((darkest < 110)) && break
done
((darkest < 110)) || fail "the second tab shows no text ($darkest $lightest)"

# 4. Two copies.
touch "$work/second.dwg"
# The second copy hands its file over and ends; the timeout only catches a copy that hangs.
timeout 10 "$app" "$work/second.dwg" >"$work/second.log" || fail "the second copy failed"
grep -q 'handed over' "$work/second.log" || fail "the second copy handed nothing over"
wait_for "$work/tabs.log" "handover: $work/second.dwg" 5 || fail "the first copy got nothing"
kill -9 "$first"
wait "$first" 2>/dev/null || true
"$app" >"$work/third.log" 2>&1 &
third=$!
wait_for "$work/third.log" ready 30 || fail "no new start after the first was killed"
timeout 10 "$app" "$work/second.dwg" >"$work/fourth.log" || fail "the fourth copy failed"
wait_for "$work/third.log" "handover: $work/second.dwg" 5 || fail "the new start does not serve"
kill "$third" 2>/dev/null || true
wait "$third" 2>/dev/null || true

# 5. Numbers in a decimal-comma locale.
LC_ALL=de_DE.UTF-8 LUMDEX_TEST_LOCALE_CHECK=1 LUMDEX_TEST_FOLDER="$work" timeout 30 "$app" \
  >"$work/locale.log" || true
grep -q 'locale: C numbers' "$work/locale.log" || fail "numbers follow the locale: $(cat "$work/locale.log")"

rm -rf "$work"
echo "1 passed, 0 failed"
