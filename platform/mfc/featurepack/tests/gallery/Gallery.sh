#!/usr/bin/env bash
# The Feature Pack's end-to-end test: the gallery on a virtual X display.
#   Gallery.sh <gallery> <work folder>
# 1. Classic mode (LUMDEX_GRAB): a menu bar with glyphs in each item, the tool bar's first button
#    showing its image's colour at its centre, a status bar reading "就绪", a left and a bottom
#    pane, three document tabs.
# 2. Ribbon mode: two categories, the quick access toolbar and the ribbon status bar.
# 3. A desktop alert appears at the screen's bottom right and is gone 11 s later.
# 4. The look 215, then 216: the menu bar's background changes and "ApplicationLook" is 216 in the
#    registry file.
# The pictures of a failed run stay in its work folder.
set -euo pipefail

if [[ -z "${LUMDEX_GALLERY_INNER:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" \
    env LUMDEX_GALLERY_INNER=1 QT_QPA_PLATFORM=xcb bash "$0" "$@"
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
export LSAN_OPTIONS="suppressions=$(dirname "$0")/../../../../../tests/sanitizers/desktop-leaks.supp"

# fail, pixel, near, greys, wait_for.
source "$(dirname "$0")/../../../../user/widgets/testsupport/ScreenProbes.sh"

# A printed rectangle "x y w h" of the run's log.
rect() { # log name
  grep "^$2: " "$1" | tail -n 1 | sed "s/^$2: //"
}

# 1. Classic mode.
LUMDEX_GALLERY=classic LUMDEX_GRAB="$work/classic.png" LUMDEX_GRAB_DELAY_MS=1000 timeout 60 \
  "$app" >"$work/classic.log" || fail "the classic run failed"
[[ -s "$work/classic.png" ]] || fail "no picture"
shot="$work/classic.png"
read -r width height < <(convert "$shot" -format '%w %h\n' info:)
items=0
while read -r name x y w h; do
  read -r darkest lightest < <(greys "$shot" "${w}x${h}+${x}+${y}")
  ((darkest < 110 && lightest > 150)) || fail "menu item $name shows no glyphs ($darkest $lightest)"
  items=$((items + 1))
done < <(grep '^menu [0-9]*:' "$work/classic.log" | sed 's/^menu \([0-9]*\):/\1/')
((items == 4)) || fail "$items menu items, not 4"
read -r mx my mw mh <<<"$(rect "$work/classic.log" menubar)"
((my < 40)) || fail "the menu bar is not at the top ($my)"
read -r bx by bw bh <<<"$(rect "$work/classic.log" 'button 0')"
((bw >= 16 && bw <= 40 && by > my)) || fail "the first tool button is at $bx $by ($bw x $bh)"
centre=$(pixel "$shot" $((bx + bw / 2)) $((by + bh / 2)))
near "$centre" "200 30 30" 8 || fail "the first tool button's centre is $centre, not 200 30 30"
read -r sx sy sw sh <<<"$(rect "$work/classic.log" statusbar)"
((sy + sh >= height - 2 && sw > width / 2)) || fail "the status bar is at $sx $sy ($sw x $sh)"
grep -q '^status text: 就绪$' "$work/classic.log" || fail "the status bar does not read 就绪"
read -r darkest _ < <(greys "$shot" "200x${sh}+${sx}+${sy}")
((darkest < 110)) || fail "no text in the status bar ($darkest)"
read -r lx ly lw lh <<<"$(rect "$work/classic.log" 'pane left')"
((lx < 10 && lw >= 100 && ly > by)) || fail "the left pane is at $lx $ly ($lw x $lh)"
near "$(pixel "$shot" $((lx + lw / 2)) $((ly + lh - 10)))" "0 0 0" 4 &&
  fail "the left pane's window does not fill its dock"
read -r ox oy ow oh <<<"$(rect "$work/classic.log" 'pane bottom')"
((oy > height / 2 && oy + oh <= sy && ow > width / 2)) || fail "the bottom pane is at $ox $oy ($ow x $oh)"
grep -q '^tabs: 3$' "$work/classic.log" || fail "not three document tabs"

# 2. Ribbon mode.
LUMDEX_GALLERY=ribbon LUMDEX_GRAB="$work/ribbon.png" LUMDEX_GRAB_DELAY_MS=1000 timeout 60 \
  "$app" >"$work/ribbon.log" || fail "the ribbon run failed"
grep -q '^ribbon:' "$work/ribbon.log" || fail "no ribbon"
shot="$work/ribbon.png"
read -r width height < <(convert "$shot" -format '%w %h\n' info:)
grep -q '^categories: 2$' "$work/ribbon.log" || fail "not two ribbon categories"
read -r rx ry rw rh <<<"$(rect "$work/ribbon.log" ribbon)"
((ry < 10 && rw > width / 2 && rh >= 60)) || fail "the ribbon is at $rx $ry ($rw x $rh)"
for i in 0 1; do
  read -r x y w h <<<"$(rect "$work/ribbon.log" "category $i")"
  read -r darkest lightest < <(greys "$shot" "${w}x${h}+${x}+${y}")
  ((lightest - darkest > 60)) || fail "category tab $i shows no glyphs ($darkest $lightest)"
done
read -r qx qy qw qh <<<"$(rect "$work/ribbon.log" 'quick access')"
((qy < ry + rh && qw >= 16)) || fail "the quick access toolbar is at $qx $qy ($qw x $qh)"
read -r sx sy sw sh <<<"$(rect "$work/ribbon.log" 'ribbon status')"
((sy + sh >= height - 2 && sw > width / 2)) || fail "the ribbon status bar is at $sx $sy"
read -r darkest _ < <(greys "$shot" "200x${sh}+${sx}+${sy}")
((darkest < 110)) || fail "no text in the ribbon status bar ($darkest)"

# 3. The desktop alert, on the screen without the grab.
LUMDEX_GALLERY=alert "$app" >"$work/alert.log" 2>&1 &
gallery=$!
trap 'kill "$gallery" 2>/dev/null || true' EXIT
wait_for "$work/alert.log" '^window:' 30 || fail "the gallery did not come up"
import -window root "$work/before-alert.png"
wait_for "$work/alert.log" '^alert:' 5 || fail "no alert"
started=$(date +%s%N)
read -r ax ay aw ah <<<"$(rect "$work/alert.log" alert)"
((ax + aw >= 1280 - 40 && ax + aw <= 1280 && ay + ah >= 1024 - 80 && ay + ah <= 1024)) ||
  fail "the alert is at $ax $ay ($aw x $ah), not at the bottom right"
corner="$((aw - 8))x$((ah - 8))+$((ax + 4))+$((ay + 4))"
# The pixels of the alert's corner that differ between two screen shots.
changed() {
  convert "$1" -crop "$corner" +repage "$work/a.png"
  convert "$2" -crop "$corner" +repage "$work/b.png"
  compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1 || true
}
# Milliseconds since the alert was reported.
elapsed() { echo $((($(date +%s%N) - started) / 1000000)); }
# Sanitized builds on a loaded machine paint late: the alert shows within 1 s as a rule, and the
# probes allow 3 s for it to show and until 20 s for it to go, but never see it gone before 11 s.
shown=0
while ((shown <= aw * ah / 4 && $(elapsed) < 3000)); do
  sleep 0.25
  import -window root "$work/alert-shown.png"
  shown=$(changed "$work/before-alert.png" "$work/alert-shown.png")
  [[ "$shown" =~ ^[0-9]+$ ]] || shown=0
done
((shown > aw * ah / 4)) || fail "the alert does not show at the corner ($shown pixels changed)"
wait_ms=$((11000 - $(elapsed)))
((wait_ms <= 0)) || sleep "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
left=$((aw * ah))
while ((left >= aw * ah / 50 && $(elapsed) < 20000)); do
  import -window root "$work/alert-gone.png"
  left=$(changed "$work/before-alert.png" "$work/alert-gone.png")
  [[ "$left" =~ ^[0-9]+$ ]] || left=$((aw * ah))
  ((left < aw * ah / 50)) || sleep 0.5
done
((left < aw * ah / 50)) || fail "the alert is still there 20 s later ($left pixels differ)"
kill "$gallery" 2>/dev/null || true
wait "$gallery" 2>/dev/null || true
trap - EXIT

# 4. The looks.
LUMDEX_GALLERY=looks LUMDEX_GALLERY_OUT="$work" timeout 60 "$app" >"$work/looks.log" ||
  fail "the looks run failed"
[[ -s "$work/look215.png" && -s "$work/look216.png" ]] || fail "no pictures of the looks"
read -r mx my mw mh <<<"$(rect "$work/looks.log" menubar)"
probe_x=$((mx + mw - 6))
probe_y=$((my + mh / 2))
blue=$(pixel "$work/look215.png" "$probe_x" "$probe_y")
black=$(pixel "$work/look216.png" "$probe_x" "$probe_y")
near "$blue" "$black" 10 && fail "the menu bar's background stays $blue"
grep -qi '"ApplicationLook"=dword:000000d8' "$registry" ||
  fail "ApplicationLook is not 216 in the registry file"

rm -rf "$work"
echo "1 passed, 0 failed"
