#!/usr/bin/env bash
# End to end, the picture, Photoshop and PDF windows under a virtual display: each file given on
# the command line opens one window whose tab reads its name; the picture shows red left and blue
# right of its centre on white, a three-page TIFF shows its page tabs and turns green on tab 2, a
# hand-built PSD shows its two halves, a PDF's control shows the black band in the middle, and a
# GIF whose frame is past its screen opens a window that says why, its folder listed without it.
#   DocumentsE2E.sh <lumdex-viewer> <work folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/RunSetup.sh"
viewer=$1 work=$2
run_folder "$work" home files
export XDG_CONFIG_HOME="$work/home/.config" HOME="$work/home"
export LUMDEX_RESPONDER=/dev/null LUMDEX_SHELL_RECORD="$work/shell.record"
export LUMDEX_UPDATE_HOST=127.0.0.1:1
pid=
source "$(dirname "${BASH_SOURCE[0]}")/MapPlaces.sh"
source "$(dirname "${BASH_SOURCE[0]}")/ScreenText.sh"

# The files: a 400 x 300 picture red | blue, a TIFF of three pages red, green, blue, a 64 x 48 PSD
# red | blue (raw RGB), and a one-page PDF with a black band down its middle (dark at the view's
# centre however far the page reaches below the window).
files=$work/files
convert -size 200x300 xc:red -size 200x300 xc:blue +append +repage -depth 8 "$files/quad.png"
convert -size 200x150 xc:red xc:lime xc:blue -depth 8 "$files/pages.tif"
perl -e '
  my ($w, $h) = (64, 48);
  my $out = "8BPS" . pack("n", 1) . "\0" x 6 . pack("n N N n n", 3, $h, $w, 8, 3);
  $out .= pack("N", 0) x 3 . pack("n", 0);
  for my $c (0 .. 2) {
    for my $y (1 .. $h) {
      $out .= join "", map { chr($_ < $w / 2 ? ($c == 0 ? 255 : 0) : ($c == 2 ? 255 : 0)) } 0 .. $w - 1;
    }
  }
  binmode STDOUT; print $out;' >"$files/halves.psd"
perl -e '
  my $content = "0 0 0 rg 200 0 195 842 re f\n";
  my @objects = (
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
    "<< /Length " . length($content) . " >>\nstream\n${content}endstream");
  my $pdf = "%PDF-1.4\n";
  my @offsets;
  for my $i (0 .. $#objects) {
    push @offsets, length $pdf;
    $pdf .= ($i + 1) . " 0 obj\n$objects[$i]\nendobj\n";
  }
  my $xref = length $pdf;
  $pdf .= "xref\n0 " . (@objects + 1) . "\n0000000000 65535 f \n";
  $pdf .= sprintf("%010d 00000 n \n", $_) for @offsets;
  $pdf .= "trailer\n<< /Size " . (@objects + 1) . " /Root 1 0 R >>\nstartxref\n$xref\n%%EOF\n";
  print $pdf;' >"$files/square.pdf"

# The colour of a screen pixel as "r,g,b".
pixel() { # picture x y
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
# Fails unless the pixel is within 40 of the colour in every channel.
expect_colour() { # what picture x y r g b
  local got r g b
  got=$(pixel "$2" "$3" "$4")
  IFS=, read -r r g b <<<"$got"
  ((r - $5 <= 40 && $5 - r <= 40 && g - $6 <= 40 && $6 - g <= 40 && b - $7 <= 40 &&
    $7 - b <= 40)) || fail "$1: pixel ($3, $4) is $got, not $5,$6,$7"
}

open_file() { # file
  rm -f "$work/map"
  LUMDEX_OUTPUT_LOG="$work/output.log" LUMDEX_UI_MAP="$work/map" "$viewer" "$1" \
    2>"$work/$(basename "$1").err" &
  pid=$!
  wait_for '[[ -s "$work/map" ]] && grep -q "^view" "$work/map"'
  sleep 1.5
  read -r vl vt vr vb < <(place view "$work/map") || fail "no view in the map"
  read -r tl tt tr tb < <(place tabs "$work/map") || fail "no tabs in the map"
  cx=$(((vl + vr) / 2)) cy=$(((vt + vb) / 2))
}
close_viewer() {
  kill "$pid" 2>/dev/null || true
  # A viewer that does not end within 10 s is ended hard.
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# The picture: its tab, its halves and the white around it.
open_file "$files/quad.png"
expect_text quad-tab "quad.png" 2 "$tl" "$tt" $((tl + 300)) "$tb"
import -window root "$work/quad.png"
expect_colour "quad left" "$work/quad.png" $((cx - 40)) "$cy" 255 0 0
expect_colour "quad right" "$work/quad.png" $((cx + 40)) "$cy" 0 0 255
expect_colour "quad corner" "$work/quad.png" $((vl + 3)) $((vt + 3)) 255 255 255
expect_colour "quad corner" "$work/quad.png" $((vr - 4)) $((vb - 4)) 255 255 255
close_viewer

# The TIFF: three page tabs along the bottom; the second page is green.
open_file "$files/pages.tif"
for page in 1 2 3; do
  [[ -n $(place "pagetab.$page" "$work/map") ]] || fail "no page tab $page"
done
import -window root "$work/page1.png"
expect_colour "page 1" "$work/page1.png" "$cx" "$((cy - 20))" 255 0 0
read -r px py < <(centre pagetab.2 "$work/map")
xdotool mousemove "$px" "$py" click 1
sleep 1
import -window root "$work/page2.png"
expect_colour "page 2" "$work/page2.png" "$cx" "$((cy - 20))" 0 255 0
close_viewer

# The PSD, decoded by the program.
open_file "$files/halves.psd"
expect_text psd-tab "halves.psd" 2 "$tl" "$tt" $((tl + 300)) "$tb"
import -window root "$work/psd.png"
expect_colour "psd left" "$work/psd.png" $((cx - 40)) "$cy" 255 0 0
expect_colour "psd right" "$work/psd.png" $((cx + 40)) "$cy" 0 0 255
close_viewer

# The PDF: the control comes after half a second and shows the band in the middle.
open_file "$files/square.pdf"
expect_text pdf-tab "square.pdf" 2 "$tl" "$tt" $((tl + 300)) "$tb"
import -window root "$work/pdf.png"
dark=$(convert "$work/pdf.png" -crop "20x20+$((cx - 10))+$((cy - 10))" +repage -colorspace Gray \
  -format "%[fx:mean < 0.3]" info:)
[[ $dark == 1 ]] || fail "the PDF's middle is not dark"
close_viewer

# A GIF whose frame says 65535 pixels wide on its 40 x 30 screen opens a window that says why in
# Chinese, dark text on white; the folder that holds it lists the other files, not the GIF.
printf 'GIF89a\x28\0\x1E\0\x80\0\0\0\0\0\xFF\xFF\xFF\x2C\0\0\0\0\xFF\xFF\x1E\0\0\x02\x01\x2C\0;' \
  >"$files/frame.gif"
[[ $(stat -c %s "$files/frame.gif") == 34 ]] || fail "the damaged GIF is not 34 bytes"
open_file "$files/frame.gif"
grep -qxF "图片<frame.gif>已损坏或格式不受支持，无法显示。" "$work/output.log" ||
  fail "the damaged GIF's window does not say why"
import -window root "$work/frame.png"
expect_colour "damaged GIF corner" "$work/frame.png" $((vl + 3)) $((vt + 3)) 255 255 255
dark=$(convert "$work/frame.png" -crop "$((vr - vl))x40+$vl+$((cy - 20))" +repage -colorspace Gray \
  -threshold 50% -format "%[fx:mean < 0.995]" info:)
[[ $dark == 1 ]] || fail "no text in the damaged GIF's window"
close_viewer
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenrix\\Plenvo Plus\\Folders]\n"LastDir"="%s"\n' \
  "$files" >"$work/home/.config/Quenrix/registry.reg"
LUMDEX_GRAB="$work/list.png" LUMDEX_UI_MAP="$work/list.map" LUMDEX_OUTPUT_LOG="$work/list.log" \
  timeout 120 "$viewer" 2>"$work/list.err" || fail "the listing of the damaged GIF's folder ended with $?"
grep -q "^tile\.quad\.png" "$work/list.map" || fail "no tile of the picture beside the damaged GIF"
grep -q "^tile\.frame\.gif" "$work/list.map" && fail "a tile of the damaged GIF"
rm -rf "$work"
echo "e2e: documents passed"
