# Helpers of the end-to-end scripts that probe pictures of the screen (sourced, not run).

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The colour of one pixel of a picture as "r g b".
pixel() { # picture x y
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

# Whether two colours "r g b" differ by at most `slack` (default 2) in each channel.
near() { # colour colour [slack]
  local a=($1) b=($2) slack=${3:-2}
  for i in 0 1 2; do
    local d=$((a[i] - b[i]))
    ((d >= -slack && d <= slack)) || return 1
  done
}

# The darkest and lightest grey of a region (0 to 255): "min max".
greys() { # picture WxH+X+Y
  convert "$1" -crop "$2" +repage -colorspace gray -format '%[fx:int(255*minima)] %[fx:int(255*maxima)]\n' info:
}

# Waits until the file holds the text (a grep pattern); false after `seconds`.
wait_for() { # file text seconds
  for _ in $(seq 1 $(($3 * 10))); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
