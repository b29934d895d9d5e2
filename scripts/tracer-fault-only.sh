#!/usr/bin/env bash
# Whether the failure of one test in a CTest log is only LeakSanitizer's tracer faulting at exit:
# exit 0 when the test's output shows "Tracer caught signal" and the test program's own summary
# says that every test it ran passed (as many passed as ran, and no "[  FAILED  ]" line); exit 1
# otherwise, also for a test whose output has no such summary.
#   tracer-fault-only.sh <LastTest.log> <test name>
set -euo pipefail
awk -v name="$2" '
    $0 ~ /^[0-9]+\/[0-9]+ Testing: / { inside = (substr($0, index($0, ": ") + 2) == name) }
    !inside { next }
    /Tracer caught signal/ { tracer = 1 }
    /^\[  FAILED  \]/ { failed = 1 }
    /^\[==========\] [0-9]+ tests? from / { ran = $2 + 0; summary = 1 }
    /^\[  PASSED  \] [0-9]+ tests?\./ { passed = $4 + 0; passedLine = 1 }
    END { exit !(tracer && summary && passedLine && !failed && passed == ran) }' "$1"
