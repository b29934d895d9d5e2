#!/usr/bin/env bash
# Writes a synthetic DXF 2000 drawing of COUNT entities, lines, circles and texts in turn on a grid
# of 1000 columns, to OUT: the drawing that convert-scaling.sh and render-scaling.sh measure.
# With --entities-only the file holds its entities section alone, without the header that names
# release 2000; the reader then gives it the default layer and styles of an old file.
#
#   scripts/synthetic-dxf.sh [--entities-only] COUNT OUT
set -euo pipefail

header=1
if [[ "${1:-}" == --entities-only ]]; then
  header=0
  shift
fi
if (($# != 2)) || [[ ! "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: synthetic-dxf.sh [--entities-only] COUNT OUT" >&2
  exit 2
fi
awk -v n="$1" -v header="$header" 'BEGIN {
  if (header)
    printf "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
  printf "0\nSECTION\n2\nENTITIES\n"
  # Release 2000 records carry their subclass markers; the old form has none.
  entity = header ? "100\nAcDbEntity\n" : ""
  line = header ? "100\nAcDbLine\n" : ""
  circle = header ? "100\nAcDbCircle\n" : ""
  text = header ? "100\nAcDbText\n" : ""
  for (i = 0; i < n; ++i) {
    x = (i % 1000) * 10; y = int(i / 1000) * 10
    if (i % 3 == 0)
      printf "0\nLINE\n%s8\n0\n%s10\n%d\n20\n%d\n30\n0\n11\n%d\n21\n%d\n31\n0\n", entity, line, x, y, x + 5, y + 5
    else if (i % 3 == 1)
      printf "0\nCIRCLE\n%s8\n0\n%s10\n%d\n20\n%d\n30\n0\n40\n3\n", entity, circle, x, y
    else
      printf "0\nTEXT\n%s8\n0\n%s10\n%d\n20\n%d\n30\n0\n40\n2\n1\nT%d\n%s", entity, text, x, y, i, text
  }
  printf "0\nENDSEC\n0\nEOF\n"
}' >"$2"
