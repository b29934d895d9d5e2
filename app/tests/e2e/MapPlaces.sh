# Helpers of the end-to-end scripts, sourced by them; the script defines fail.
# The map line of a place: left top right bottom.
place() {
  grep -P "^\Q$1\E\t" "$2" | head -1 | cut -f2-5
}
centre() {
  local left top right bottom
  read -r left top right bottom < <(place "$1" "$2") || fail "no $1 in the map"
  echo $(((left + right) / 2)) $(((top + bottom) / 2))
}
# Evaluates the condition every 0.2 s for 30 s at most.
wait_for() {
  for _ in $(seq 150); do
    eval "$1" && return 0
    sleep 0.2
  done
  fail "waited in vain for: $1"
}
