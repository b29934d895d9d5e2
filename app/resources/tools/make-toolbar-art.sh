#!/usr/bin/env bash
# Writes the button strips of the tool bar and the ribbon (art/toolbar128.png, ribbon110.png,
# ribbon111.png, panels113.png, main114.png, main115.png) from the Tango icon theme (Debian's
# tango-icon-theme, public domain), by freedesktop icon names; the CAD commands the theme has no
# icon for are drawn here, some on a Tango magnifier. Each strip lists its images in order, "-" for
# an index that no button uses (left clear). Needs ImageMagick. The strips are kept in the
# repository: run it again after changing a list.
#   make-toolbar-art.sh [ART-FOLDER]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
art=${1:-$here/../art}
theme=/usr/share/icons/Tango
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Drawn at 16 × 16 with ImageMagick's -draw primitives, then scaled to the size asked.
draw16() { # file size draw-arguments...
  local file=$1 size=$2
  shift 2
  convert -size 16x16 xc:none "$@" -filter point -resize "${size}x${size}" "$file"
}
outline=(-fill none -stroke '#2e3436' -strokewidth 1)

# The image of a command's icon, by its name here, at 16 or 32 pixels.
icon() { # name size file
  local name=$1 size=$2 file=$3 t="$theme/${2}x${2}"
  case $name in
  open) cp "$t/actions/document-open.png" "$file" ;;
  save-as) cp "$t/actions/document-save-as.png" "$file" ;;
  print) cp "$t/actions/document-print.png" "$file" ;;
  print-preview) cp "$t/actions/document-print-preview.png" "$file" ;;
  page-setup) cp "$t/actions/document-properties.png" "$file" ;;
  close) cp "$t/actions/process-stop.png" "$file" ;;
  exit) cp "$t/actions/system-log-out.png" "$file" ;;
  cut) cp "$t/actions/edit-cut.png" "$file" ;;
  copy) cp "$t/actions/edit-copy.png" "$file" ;;
  paste) cp "$t/actions/edit-paste.png" "$file" ;;
  delete) cp "$t/actions/edit-delete.png" "$file" ;;
  details) cp "$t/actions/format-justify-fill.png" "$file" ;;
  thumbnails) cp "$t/mimetypes/image-x-generic.png" "$file" ;;
  browse) cp "$t/places/folder-open.png" "$file" 2>/dev/null || cp "$t/status/folder-open.png" "$file" ;;
  local) cp "$t/places/folder.png" "$file" ;;
  command) cp "$t/apps/utilities-terminal.png" "$file" ;;
  windows) cp "$t/actions/window-new.png" "$file" ;;
  properties) cp "$t/actions/document-properties.png" "$file" ;;
  first) cp "$t/actions/go-first.png" "$file" ;;
  next) cp "$t/actions/go-next.png" "$file" ;;
  previous) cp "$t/actions/go-previous.png" "$file" ;;
  last) cp "$t/actions/go-last.png" "$file" ;;
  full-screen) cp "$t/actions/view-fullscreen.png" "$file" ;;
  sync) cp "$t/actions/view-refresh.png" "$file" ;;
  background) cp "$t/apps/preferences-desktop-wallpaper.png" "$file" ;;
  options) cp "$t/categories/preferences-system.png" "$file" ;;
  website) cp "$t/apps/internet-web-browser.png" "$file" ;;
  feedback) cp "$t/actions/mail-message-new.png" "$file" ;;
  update) cp "$t/apps/system-software-update.png" "$file" ;;
  help) cp "$t/apps/help-browser.png" "$file" ;;
  minimise) cp "$t/actions/go-up.png" "$file" ;;
  zoom-extents | zoom-window | zoom-in | zoom-out)
    local badge=view-fullscreen
    [[ $name == zoom-window ]] && badge=edit-select-all
    [[ $name == zoom-in ]] && badge=list-add
    [[ $name == zoom-out ]] && badge=list-remove
    local small=$((size * 5 / 8)) at=$((size * 3 / 8))
    convert "$t/actions/system-search.png" \( "$t/actions/$badge.png" -resize "${small}x${small}" \) \
      -geometry "+$at+$at" -composite "$file"
    ;;
  zoom-original)
    convert "$theme/16x16/actions/system-search.png" -fill none -stroke '#cc0000' -strokewidth 1 \
      -draw 'rectangle 8,8 15,15' -draw 'line 10,10 10,13' -draw 'line 13,10 13,13' \
      -filter point -resize "${size}x${size}" "$file"
    ;;
  pan)
    draw16 "$file" "$size" -fill '#3465a4' -stroke none \
      -draw 'polygon 8,0 11,4 5,4' -draw 'polygon 8,15 11,11 5,11' \
      -draw 'polygon 0,8 4,5 4,11' -draw 'polygon 15,8 11,5 11,11' \
      -stroke '#3465a4' -strokewidth 2 -draw 'line 8,3 8,12' -draw 'line 3,8 12,8'
    ;;
  snap) # the end-point marker over cross hairs
    draw16 "$file" "$size" -stroke '#555753' -draw 'line 0,8 15,8' -draw 'line 8,0 8,15' \
      -fill none -stroke '#4e9a06' -strokewidth 2 -draw 'rectangle 4,4 12,12'
    ;;
  distance) # a dimension line with its arrows
    draw16 "$file" "$size" -stroke '#2e3436' -draw 'line 1,3 1,13' -draw 'line 14,3 14,13' \
      -stroke '#cc0000' -draw 'line 2,8 13,8' -fill '#cc0000' -stroke none \
      -draw 'polygon 2,8 6,5 6,11' -draw 'polygon 13,8 9,5 9,11'
    ;;
  area) draw16 "$file" "$size" -fill '#8ae234' -stroke '#4e9a06' -draw 'polygon 1,14 3,3 10,1 15,7 12,14' ;;
  wire2d)
    draw16 "$file" "$size" "${outline[@]}" -draw 'rectangle 2,2 13,13' -draw 'line 2,2 13,13' \
      -draw 'line 13,2 2,13'
    ;;
  wire3d)
    draw16 "$file" "$size" "${outline[@]}" -draw 'rectangle 1,5 10,14' -draw 'rectangle 5,1 14,10' \
      -draw 'line 1,5 5,1' -draw 'line 10,5 14,1' -draw 'line 1,14 5,10' -draw 'line 10,14 14,10'
    ;;
  hidden)
    draw16 "$file" "$size" -fill white -stroke '#2e3436' \
      -draw 'polygon 1,5 5,1 14,1 14,10 10,14 1,14' -draw 'line 1,5 10,5' -draw 'line 10,5 14,1' \
      -draw 'line 10,5 10,14'
    ;;
  conceptual)
    draw16 "$file" "$size" -stroke '#2e3436' -fill '#fcaf3e' -draw 'polygon 1,5 10,5 10,14 1,14' \
      -fill '#fce94f' -draw 'polygon 1,5 5,1 14,1 10,5' \
      -fill '#729fcf' -draw 'polygon 10,5 14,1 14,10 10,14'
    ;;
  realistic)
    draw16 "$file" "$size" -stroke none -fill '#888a85' -draw 'polygon 1,5 10,5 10,14 1,14' \
      -fill '#d3d7cf' -draw 'polygon 1,5 5,1 14,1 10,5' \
      -fill '#555753' -draw 'polygon 10,5 14,1 14,10 10,14'
    ;;
  split-side) # two groups side by side
    draw16 "$file" "$size" -fill white -stroke '#2e3436' -draw 'rectangle 1,2 14,13' \
      -stroke '#3465a4' -strokewidth 2 -draw 'line 7.5,3 7.5,12'
    ;;
  split-stacked) # one group above the other
    draw16 "$file" "$size" -fill white -stroke '#2e3436' -draw 'rectangle 1,2 14,13' \
      -stroke '#3465a4' -strokewidth 2 -draw 'line 2,7.5 13,7.5'
    ;;
  layers) # three stacked sheets
    draw16 "$file" "$size" -stroke '#2e3436' -fill '#729fcf' -draw 'polygon 1,12 6,9 15,9 10,12' \
      -fill '#8ae234' -draw 'polygon 1,8 6,5 15,5 10,8' -fill '#fce94f' -draw 'polygon 1,4 6,1 15,1 10,4'
    ;;
  -) convert -size "${size}x${size}" xc:none "$file" ;;
  *)
    echo "no icon named $name" >&2
    exit 1
    ;;
  esac
}

strip() { # output size names...
  local out=$1 size=$2 index=0
  shift 2
  rm -f "$work"/*.png
  for name in "$@"; do
    icon "$name" "$size" "$(printf '%s/%03d.png' "$work" "$index")"
    index=$((index + 1))
  done
  convert "$work"/*.png -background none +append -strip "PNG32:$out"
  echo "$out: $index images"
}

# The classic tool bar, in its button order.
strip "$art/toolbar128.png" 16 \
  open save-as print-preview print cut copy paste delete details thumbnails \
  pan zoom-extents zoom-window zoom-in zoom-out zoom-original properties snap distance area \
  wire2d wire3d hidden conceptual realistic first next previous last \
  full-screen split-side split-stacked sync background options layers \
  website feedback update help

# The ribbon's small (16) and large (32) images by their index in the ribbon's tables.
small=(paste cut copy - - - - properties - - - website feedback update help browse details
  thumbnails local background delete - - split-stacked split-side sync - layers - - pan
  zoom-extents zoom-window zoom-in zoom-out - open wire2d wire3d hidden conceptual realistic first
  next previous last snap distance area -)
large=(paste - zoom-extents zoom-window - - - - windows open - - layers command details -
  thumbnails - full-screen local website feedback update help browse zoom-original - split-stacked
  split-side sync - cut copy delete - first distance - - - - - - - - - - - - area properties)
strip "$art/ribbon110.png" 16 "${small[@]}"
strip "$art/ribbon111.png" 32 "${large[@]}"
# The panels' collapsed icons.
panels=(help website - zoom-extents - split-side - windows - - - - - options - - - - - - - - - - -
  - - open minimise -)
strip "$art/panels113.png" 16 "${panels[@]}"
# The main category: open, save as, page set-up, print, quick print, print preview, close,
# options, exit.
main=(- open - save-as page-setup - print print print-preview close - - - - options exit)
strip "$art/main115.png" 16 "${main[@]}"
strip "$art/main114.png" 32 "${main[@]}"
