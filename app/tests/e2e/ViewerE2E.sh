#!/usr/bin/env bash
# End to end: the real program under Xvfb with a fresh profile opens the sample drawing; its
# output log names the file and its picture shows the Chinese interface as glyphs and the drawing
# view with the model background.
#   ViewerE2E.sh <lumdex-viewer> <lumdex_e2e_check> <sample.dwg> <work folder>
set -euo pipefail
viewer=$1 check=$2 sample=$3 work=$4
rm -rf "$work"
mkdir -p "$work/home"
run() {
  XDG_CONFIG_HOME="$work/home/.config" HOME="$work/home" LUMDEX_RESPONDER=/dev/null \
    LUMDEX_GRAB="$work/$1.png" LUMDEX_UI_MAP="$work/$1.map" LUMDEX_OUTPUT_LOG="$work/$1.log" \
    timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$viewer" "${@:2}"
}
# The checker itself refuses missing-glyph boxes: hollow rectangles of one shape.
convert -size 100x20 xc:white -fill none -stroke black -draw "rectangle 5,3 14,16" \
  -draw "rectangle 25,3 34,16" -draw "rectangle 45,3 54,16" "$work/boxes.png"
printf 'boxes\t0\t0\t100\t20\n' >"$work/boxes.map"
if "$check" "$work/boxes.png" "$work/boxes.map" boxes 2>/dev/null; then
  echo "e2e: the checker took boxes for glyphs" >&2
  exit 1
fi

run sample "$sample"
grep -qF "打开文件<$sample>" "$work/sample.log" || { echo "e2e: the log lacks the open" >&2; exit 1; }
"$check" "$work/sample.png" "$work/sample.map" menu caption.local caption.output prompt status \
  tabs view
# A start with a file the viewer hands to the desktop records one "open" and ends.
: >"$work/shell.record"
echo x >"$work/x.xyz"
status=0
LUMDEX_SHELL_RECORD="$work/shell.record" run unknown "$work/x.xyz" || status=$?
[[ $(grep -c $'\topen\t' "$work/shell.record") == 1 ]] || { echo "e2e: no shell open" >&2; exit 1; }
echo "e2e: passed"
