#!/usr/bin/env bash
# Installs what is missing, builds the engine with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. Extra arguments go to ctest (for example -R runtime_tests); GTEST_FILTER
# picks tests inside the test programs (for example GTEST_FILTER='NurbCurve3d.*'); LUMDEX_JOBS sets
# how many compilers and tests run side by side (default: the number of cores).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"

# Sources follow .clang-format; checked where clang-format 14 and a git checkout are at hand.
if command -v clang-format >/dev/null && clang-format --version | grep -q 'version 14\.' &&
  git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z '*.h' '*.cpp' |
    xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run --Werror) ||
    { echo "Run clang-format -i on the files above." >&2; exit 1; }
fi

build="${LUMDEX_BUILD_DIR:-$root/build/test}"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DLUMDEX_SANITIZE=ON -DLUMDEX_BUILD_TESTS=ON
jobs="${LUMDEX_JOBS:-$(nproc)}"
# The build's wall time and the CPU seconds of every compiler and linker it ran.
TIMEFORMAT='Built in %0R s (%0U s user and %0S s system CPU)'
time cmake --build "$build" --parallel "$jobs"

# Each run keeps the tests' scratch files in a folder of its own, removed when the run ends.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumdex-tests-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch" TEST_TMPDIR="$scratch"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:check_initialization_order=1:strict_init_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The tests' wall time and CPU seconds, then the CPU seconds of the whole run (every process this
# script waited for: set-up, format check, build and tests).
TIMEFORMAT='Tests ran in %0R s (%0U s user and %0S s system CPU)'
status=0
time ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --no-tests=error "$@" ||
  status=$?
# LeakSanitizer's own tracer can fault at exit ("Tracer caught signal"), rarely and under load, in
# processes that loaded the GL driver. When every failure is that fault after the test program's
# own summary said that all its tests passed, those tests run once more; any other failure stands.
temporary="$build/Testing/Temporary"
rerun=""
if ((status != 0)) && [[ -s $temporary/LastTestsFailed.log ]]; then
  tracer_only=1
  while IFS=: read -r _ name; do
    "$root/scripts/tracer-fault-only.sh" "$temporary/LastTest.log" "$name" || tracer_only=0
  done <"$temporary/LastTestsFailed.log"
  if ((tracer_only)); then
    rerun=$(cut -d: -f2 "$temporary/LastTestsFailed.log" | paste -sd' ')
    echo "LeakSanitizer's tracer faulted in: $rerun; running them once more" >&2
    status=0
    ctest --test-dir "$build" --output-on-failure --rerun-failed || status=$?
  fi
fi
if [[ -n $rerun ]]; then
  result=$( ((status == 0)) && echo passed || echo failed)
  echo "Run again after LeakSanitizer's tracer faulted at exit: $rerun ($result)"
fi
awk -v tick="$(getconf CLK_TCK)" '{printf "The whole run: %d CPU seconds\n", ($16 + $17) / tick}' \
  /proc/$$/stat
exit "$status"
