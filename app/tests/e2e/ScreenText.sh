# Reading the screen as a user does, sourced by the end-to-end scripts; RunSetup.sh defines fail.
# Pictures come from the X screen (import -window root), never from the program itself.
# OCR on one thread: on a loaded machine tesseract's spinning worker threads take minutes.
export OMP_THREAD_LIMIT=1

# The text in a region of the screen (left top right bottom), read by OCR in simplified Chinese
# and English (or the languages of $ocr_languages) on one line, or as a block with "block". The region is saved as <name>.png in $work.
screen_text() { # name left top right bottom [block]
  local name=$1 left=$2 top=$3 right=$4 bottom=$5 mode=7
  [[ ${6:-} == block ]] && mode=6
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
    "$work/$name.png"
  # Four times larger, grey, dark on light and framed in white (light text on a dark bar is turned over): the
  # small interface glyphs read far better.
  local negate=()
  [[ $(convert "$work/$name.png" -colorspace Gray -format "%[fx:mean < 0.5]" info:) == 1 ]] &&
    negate=(-negate)
  convert "$work/$name.png" -colorspace Gray "${negate[@]}" -filter Catrom -resize 400% \
    -bordercolor white -border 20 "$work/$name.ocr.png"
  tesseract "$work/$name.ocr.png" - -l "${ocr_languages:-chi_sim+eng}" --psm "$mode" 2>/dev/null |
    tr '\n' ' '
}

# The text of a region drawn in small bitmap glyphs (11-12 pixel Chinese), read by OCR in
# simplified Chinese as one line: scaled six times by pixel replication and softened, which OCR
# reads far better than smooth scaling; with "stretch" its greys are first stretched to black and
# white (faint glyphs on a coloured selection). The region is saved as <name>.png in $work.
pixel_text() { # name left top right bottom [stretch]
  local name=$1 left=$2 top=$3 right=$4 bottom=$5
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
    "$work/$name.png"
  local negate=() stretch=()
  [[ $(convert "$work/$name.png" -colorspace Gray -format "%[fx:mean < 0.5]" info:) == 1 ]] &&
    negate=(-negate)
  [[ ${6:-} == stretch ]] && stretch=(-auto-level)
  convert "$work/$name.png" -colorspace Gray "${negate[@]}" "${stretch[@]}" -filter Point -resize 600% \
    -blur 0x3 -bordercolor white -border 20 "$work/$name.ocr.png"
  tesseract "$work/$name.ocr.png" - -l chi_sim --psm 7 2>/dev/null | tr -d ' \n'
}

# Whether the text holds the expected words with at most `tolerance` characters wrong (replaced,
# missing or extra); blanks are ignored, since OCR puts them between Chinese characters.
text_holds() { # text expected [tolerance]
  perl -CSA -Mutf8 -e '
    my ($text, $want, $k) = @ARGV;
    s/\s+//g for $text, $want;
    my @t = split //, $text; my @w = split //, $want;
    # Edit distance of the expected words to the best-matching part of the text.
    my @row = (0) x (@t + 1);
    for my $i (1 .. @w) {
      my @next = ($i);
      for my $j (1 .. @t) {
        my $cost = $w[$i - 1] eq $t[$j - 1] ? 0 : 1;
        my $best = $row[$j - 1] + $cost;
        $best = $row[$j] + 1 if $row[$j] + 1 < $best;
        $best = $next[$j - 1] + 1 if $next[$j - 1] + 1 < $best;
        push @next, $best;
      }
      @row = @next;
    }
    my $min = $row[0]; for (@row) { $min = $_ if $_ < $min }
    exit($min <= $k ? 0 : 1);
  ' "$1" "$2" "${3:-1}"
}

# Fails unless the region's text holds the expected words (see text_holds).
expect_text() { # name expected tolerance left top right bottom [block]
  local name=$1 expected=$2 tolerance=$3 read
  shift 3
  read=$(screen_text "$name" "$@")
  text_holds "$read" "$expected" "$tolerance" || fail "$name reads \"$read\", not \"$expected\""
}

# Waits until the screen, or the part that a crop geometry (WxH+X+Y) names, stops changing: two
# pictures 0.5 s apart that are the same, for 30 s at most.
wait_settled() { # [geometry]
  local before=$work/settle-a.png after=$work/settle-b.png changed
  local crop=(${1:+-crop "$1" +repage})
  import -window root "${crop[@]}" "$before"
  for _ in $(seq 60); do
    sleep 0.5
    import -window root "${crop[@]}" "$after"
    changed=$(compare -metric AE "$before" "$after" null: 2>&1 || true)
    [[ ${changed%%.*} == 0 ]] && return 0
    mv "$after" "$before"
  done
  fail "the screen kept changing"
}

# The items of a menu bar ("across") or a menu ("down") in a region (left top right bottom) of
# the screen, one "from to" line each (pixels from the region's left or top). Items are told apart
# by blank gaps of 5 pixels or more across the strip; frames and rules within 3 pixels of the edges
# and stripes thinner than 6 pixels (separators) are no item. The region is saved as <name>.png.
ink_items() { # name left top right bottom across|down
  local name=$1 left=$2 top=$3 right=$4 bottom=$5 axis=$6 scale
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
    "$work/$name.png"
  local negate=()
  [[ $(convert "$work/$name.png" -colorspace Gray -format "%[fx:mean < 0.5]" info:) == 1 ]] &&
    negate=(-negate)
  # The share of dark pixels of each column (across) or row (down).
  if [[ $axis == across ]]; then
    scale="$((right - left - 6))x1!"
  else
    scale="1x$((bottom - top - 6))!"
  fi
  convert "$work/$name.png" -colorspace Gray "${negate[@]}" -shave 3x3 -threshold 55% -negate \
    -filter Box -scale "$scale" txt:- | awk -F'[,: ()]+' -v axis="$axis" '
      BEGIN { start = -1 }
      NR > 1 {
        p = ((axis == "across") ? $1 : $2) + 3; ink = ($3 > 0)
        if (ink) { if (start < 0) start = p; last = p; gap = 0 }
        else if (start >= 0 && ++gap >= 5) {
          if (last - start >= 5) print start, last
          start = -1
        }
      }
      END { if (start >= 0 && last - start >= 5) print start, last }'
}

# The screen centre (x y) of the first item of a menu (a region: left top right bottom) whose line
# holds the expected words (see text_holds), each line read by OCR in simplified Chinese
# (interface glyphs read better without the English model); fails when none does. The pictures
# go to <name>.*.png in $work.
menu_item_place() { # name expected tolerance left top right bottom
  local name=$1 expected=$2 tolerance=$3 left=$4 top=$5 right=$6 bottom=$7 from to read
  : >"$work/$name.items"
  while read -r from to; do
    read=$(ocr_languages=chi_sim screen_text "$name.$from" "$left" $((top + from - 2)) "$right" \
      $((top + to + 3)))
    echo "$read" >>"$work/$name.items"
    if text_holds "$read" "$expected" "$tolerance"; then
      echo $(((left + right) / 2)) $((top + (from + to) / 2))
      return 0
    fi
  done < <(ink_items "$name" "$left" "$top" "$right" "$bottom" down)
  fail "$name: no item reads \"$expected\" ($(tr '\n' '|' <"$work/$name.items"))"
}
