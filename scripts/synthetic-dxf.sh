#!/usr/bin/env bash
# Writes a synthetic DXF 2000 drawing of COUNT entities, lines, circles and texts in turn on a grid
# of 1000 columns, to OUT: the drawing that convert-scaling.sh and render-scaling.sh measure.
# With --entities-only the file holds its entities section alone, without the header that names
# release 2000; the reader then gives it the default layer and styles of an old file.
#
# With --mix the drawing is the mix of a real plan, written by ezdxf (python3-ezdxf): of every 20
# entities 8 lines, 3 lightweight polylines of 6 vertices, 2 ASCII texts, 2 Chinese texts in a
# style of txt.shx with the big font hztxt.shx, 3 references of 10 small blocks, 1 hatch (solid
# and ANSI31 in turn) and 1 linear dimension with its block; 1000 entities a row, 10 units apart.
# large-drawing-bench.py measures it.
#
#   scripts/synthetic-dxf.sh [--entities-only | --mix] COUNT OUT
set -euo pipefail

header=1
mix=0
if [[ "${1:-}" == --entities-only ]]; then
  header=0
  shift
elif [[ "${1:-}" == --mix ]]; then
  mix=1
  shift
fi
if (($# != 2)) || [[ ! "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: synthetic-dxf.sh [--entities-only | --mix] COUNT OUT" >&2
  exit 2
fi
if ((mix)); then
  # A python3 that imports ezdxf: the system's where another comes first.
  python=
  for candidate in "$(command -v python3 || true)" /usr/bin/python3; do
    if [[ -n "$candidate" ]] && "$candidate" -c 'import ezdxf' 2>/dev/null; then
      python=$candidate
      break
    fi
  done
  if [[ -z "$python" ]]; then
    echo "synthetic-dxf.sh --mix needs ezdxf: install the Debian package python3-ezdxf" >&2
    exit 1
  fi
  exec "$python" - "$1" "$2" <<'PYTHON'
import sys

import ezdxf

count, out = int(sys.argv[1]), sys.argv[2]
doc = ezdxf.new("R2000")
doc.styles.get("Standard").dxf.font = "txt.shx"
doc.styles.new("HZTXT", dxfattribs={"font": "txt.shx", "bigfont": "hztxt.shx"})
for b in range(10):
    block = doc.blocks.new(f"SMALL{b}")
    block.add_line((0, 0), (2 + b * 0.2, 0))
    block.add_line((0, 0), (0, 2))
    block.add_circle((1, 1), 0.5 + b * 0.05)
chinese = ["中文标注", "建筑平面", "给排水图", "电气照明", "结构详图"]
space = doc.modelspace()
for i in range(count):
    x, y = (i % 1000) * 10.0, (i // 1000) * 10.0
    kind = i % 20
    if kind < 8:
        space.add_line((x, y + kind), (x + 7, y + kind + 0.5))
    elif kind < 11:
        space.add_lwpolyline([(x, y), (x + 3, y + 1), (x + 5, y), (x + 7, y + 2), (x + 5, y + 4),
                              (x + 1, y + 3)])
    elif kind < 13:
        space.add_text(f"T{i}", dxfattribs={"insert": (x, y), "height": 2.0})
    elif kind < 15:
        space.add_text(chinese[i % 5], dxfattribs={"insert": (x, y), "height": 2.0,
                                                   "style": "HZTXT"})
    elif kind < 18:
        space.add_blockref(f"SMALL{(i // 20 + kind) % 10}", (x, y))
    elif kind == 18:
        hatch = space.add_hatch(color=3)
        if (i // 20) % 2:
            hatch.set_pattern_fill("ANSI31", scale=0.5)
        hatch.paths.add_polyline_path([(x, y), (x + 6, y), (x + 6, y + 6), (x, y + 6)],
                                      is_closed=True)
    else:
        space.add_linear_dim(base=(x, y + 4), p1=(x, y), p2=(x + 7, y),
                             override={"dimtxt": 1.5, "dimasz": 1.0}).render()
doc.saveas(out)
PYTHON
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
