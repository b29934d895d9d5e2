#!/usr/bin/env bash
# scripts/tracer-fault-only.sh on a CTest log of four failed tests: only the one whose program
# passed every test by its own summary, and whose tracer then faulted, is forgiven.
#   CheckTracerFaultOnly.sh <tracer-fault-only.sh> <work folder>
set -euo pipefail
check=$1 work=$2
mkdir -p "$work"
log=$work/LastTest.log
section() { # number, name, output lines
  printf '%s/4 Testing: %s\n%s/4 Test: %s\nOutput:\n----------\n' "$1" "$2" "$1" "$2"
  printf '%s\n' "${@:3}"
  printf '<end of output>\nTest Failed.\n----------\n'
}
{
  echo "Start testing"
  section 1 tracer.passed "[==========] 57 tests from 12 test suites ran. (10 ms total)" \
    "[  PASSED  ] 57 tests." "Tracer caught signal 11: addr=0x0 pc=0x1 sp=0x2"
  section 2 tracer.failed "[  FAILED  ] Suite.Case (3 ms)" \
    "[==========] 57 tests from 12 test suites ran. (10 ms total)" "[  PASSED  ] 56 tests." \
    "Tracer caught signal 11: addr=0x0 pc=0x1 sp=0x2"
  section 3 tracer.crashed "[ RUN      ] Suite.Case" "Tracer caught signal 11: addr=0x0 pc=0x1 sp=0x2"
  section 4 failed "[==========] 3 tests from 1 test suite ran. (1 ms)" "[  PASSED  ] 3 tests." \
    "ERROR: AddressSanitizer: heap-use-after-free"
} >"$log"
status=0
for row in tracer.passed:0 tracer.failed:1 tracer.crashed:1 failed:1 tracer:1; do
  name=${row%:*} expected=${row#*:}
  actual=0
  "$check" "$log" "$name" || actual=$?
  if ((actual != expected)); then
    echo "$name: $actual, expected $expected" >&2
    status=1
  fi
done
exit "$status"
