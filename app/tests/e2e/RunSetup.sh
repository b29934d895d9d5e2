# The start of the end-to-end scripts, sourced by each right after "set -euo pipefail", before it
# reads its arguments. Without a display the script runs again under a virtual one.
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb

# Each run works in a folder of its own below the one given; a failed run keeps it. Sets $work to
# it, with the private runtime folder and the folders named after the first below it:
#   run_folder <folder> [folder in the run's...]
run_folder() {
  local below=$1 folder
  shift
  mkdir -p "$below"
  work=$(mktemp -d "$below/run-XXXXXX")
  mkdir -p "$work/runtime"
  for folder in "$@"; do
    mkdir -p "$work/$folder"
  done
  chmod 700 "$work/runtime"
  export XDG_RUNTIME_DIR="$work/runtime"
}

# Ends the run with its message and status 1. Before that, unless fail_grab is empty, a picture of
# the screen is kept as failure.png in the run's folder; the program whose id is in the variable
# fail_kill names ("pid" unless set) is killed; and the script's on_fail runs, when it has one.
fail_grab=yes fail_kill=pid
fail() {
  echo "e2e: $*" >&2
  if [[ -n $fail_grab ]]; then
    import -window root "$work/failure.png" 2>/dev/null || true
  fi
  if [[ -n ${!fail_kill:-} ]]; then
    kill -9 "${!fail_kill}" 2>/dev/null || true
  fi
  if declare -F on_fail >/dev/null; then
    on_fail
  fi
  exit 1
}
