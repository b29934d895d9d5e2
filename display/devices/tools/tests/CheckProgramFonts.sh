#!/usr/bin/env bash
# lumdex-render finds the program's fonts (txt.shx, hztxt.shx) in share/lumdex/Fonts beside its
# bin/ folder: the Chinese text of DRAWING draws as strokes, which a copy of the tool in a folder
# without the program's data, and with no installed face to draw what SHX fonts lack, draws as "?"
# shapes, with far less ink.
#   CheckProgramFonts.sh <lumdex-render> <drawing> <work folder>
set -euo pipefail
tool=$1 drawing=$2 work=$3
# Each run works in a folder of its own below the one given; a failed run keeps it.
mkdir -p "$work"
work=$(mktemp -d "$work/run-XXXXXX")
mkdir -p "$work/bare/bin"
# A hard link keeps the tool's own path (its data folder is found from it); a copy where links
# cannot be made.
ln "$tool" "$work/bare/bin/lumdex-render" 2>/dev/null || cp "$tool" "$work/bare/bin/lumdex-render"
"$tool" "$drawing" "$work/fonts.png" --size 1600x1200
mkdir -p "$work/bare/no-fonts" "$work/bare/font-cache"
printf '<?xml version="1.0"?>\n<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n' \
  "$work/bare/no-fonts" "$work/bare/font-cache" >"$work/bare/fonts.conf"
FONTCONFIG_FILE="$work/bare/fonts.conf" "$work/bare/bin/lumdex-render" "$drawing" "$work/bare.png" \
  --size 1600x1200
ink() { convert "$1" -fill white +opaque black -format "%[fx:round(mean*w*h)]" info:; }
with=$(ink "$work/fonts.png")
without=$(ink "$work/bare.png")
echo "drawn pixels: $with with the program's fonts, $without without"
# Without the fonts both pictures would be the same; the strokes add well over 1000 pixels.
((with > without + 1000)) || { echo "the program's fonts were not used" >&2; exit 1; }
rm -rf "$work"
