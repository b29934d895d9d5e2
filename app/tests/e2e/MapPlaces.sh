# Helpers of the end-to-end scripts, sourced by them; RunSetup.sh defines fail.
# The map line of a place: left top right bottom.
place() {
  grep -P "^\Q$1\E\t" "$2" | head -1 | cut -f2-5
}
centre() {
  local left top right bottom
  read -r left top right bottom < <(place "$1" "$2") || fail "no $1 in the map"
  echo $(((left + right) / 2)) $(((top + bottom) / 2))
}
# Gives the program's main windows the focus (a window not yet viewable refuses it):
#   focus <pid>
focus() {
  local window
  for window in $(xdotool search --pid "$1" --name "^Tuvexa"); do
    xdotool windowfocus --sync "$window" 2>/dev/null || true
  done
}
# The id of the program's visible window of that title, if any: visible_window <pid> <title>
visible_window() {
  local window
  for window in $(xdotool search --pid "$1" --onlyvisible --name . 2>/dev/null); do
    [[ $(xdotool getwindowname "$window") == "$2" ]] && echo "$window" && return 0
  done
  return 1
}
# Evaluates the condition every 0.2 s for 30 s at most.
wait_for() {
  for _ in $(seq 150); do
    eval "$1" && return 0
    sleep 0.2
  done
  fail "waited in vain for: $1"
}
# A copy of a DXF file whose active viewport shows the given centre and height:
#   zoomed_copy <source> <copy> <centre x> <centre y> <height>
zoomed_copy() {
  awk -v cx="$3" -v cy="$4" -v h="$5" '
    { sub(/\r$/, "") }
    NR % 2 == 1 { code = $0; print; next }
    code ~ /^ *0$/ { active = 0; table = ($0 == "VPORT") }
    table && code ~ /^ *2$/ && $0 == "*Active" { active = 1 }
    active && code ~ /^ *12$/ && !done12 { $0 = cx; done12 = 1 }
    active && code ~ /^ *22$/ && !done22 { $0 = cy; done22 = 1 }
    active && code ~ /^ *40$/ && !done40 { $0 = h; done40 = 1 }
    { print }' "$1" >"$2"
}
