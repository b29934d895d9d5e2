/*
 * Builds triangles strip by strip and afterwards makes certain cut edges visible. Each strip looks
 * up its left vertices among those the previous strip left on their common border, so strips must
 * arrive in sweep order. The flagging pass belongs after the last strip, since it walks the
 * finished face list and edge flags in parallel.
 */
#include "geometry/hatch/OdGeSolidFillShell.h"

#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/hatch/OdGeSweepLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

OdInt32 OdGeSolidFillShell::appendVertex(double a, double b) {
  vertices.append(OdGePoint3d(a, b, 0.0));
  return OdInt32(vertices.length() - 1);
}

// Looks up by cross coordinate alone; the map is expected to hold the vertices lying at sweep
// position a.
OdInt32 OdGeSolidFillShell::carriedOrNew(double a, double b) {
  const auto found = m_carried.find(b);
  return found != m_carried.end() ? found->second : appendVertex(a, b);
}

void OdGeSolidFillShell::appendTriangle(OdInt32 i, OdInt32 j, OdInt32 k, OdUInt8 f0, OdUInt8 f1,
                                        OdUInt8 f2) {
  faceList.append(3);
  faceList.append(i);
  faceList.append(j);
  faceList.append(k);
  edgeFlags.append(f0);
  edgeFlags.append(f1);
  edgeFlags.append(f2);
}

void OdGeSolidFillShell::addStrip(double a0, double a1, const OdGeSweepEdge* edges,
                                  const OdGeHatchInterval* intervals, OdUInt32 numIntervals,
                                  const OdGeTol& tol) {
  const double tp = tol.equalPoint();
  if (a1 - tp <= a0)
    return; // too narrow: the carried border stays
  VertexMap next{CrossOrder{tp}};
  // The map starts with tolerance 0 and its comparator cannot be changed in place, so the entries
  // move into a new map. Of keys that become equal under the new tolerance, the first inserted
  // stays.
  if (m_carried.key_comp().tol != tp) {
    VertexMap rekeyed{CrossOrder{tp}};
    rekeyed.insert(m_carried.begin(), m_carried.end());
    m_carried.swap(rekeyed);
  }
  for (OdUInt32 k = 0; k < numIntervals; ++k) {
    const OdGeSweepEdge& lower = edges[intervals[k].lowerEdge];
    const OdGeSweepEdge& upper = edges[intervals[k].upperEdge];
    const double u = lower.valueAt(a0), B = upper.valueAt(a0);
    const double E = lower.valueAt(a1), G = upper.valueAt(a1);
    const bool leftOpen = std::fabs(u - B) > tp;
    const bool rightOpen = std::fabs(E - G) > tp;
    // Skips an interval without height at both ends; one that opens from a point or closes to a
    // point goes on.
    if (!(u < B) && !(E < G))
      continue;
    const OdInt32 p = carriedOrNew(a0, u);
    // A closed left side is a single point, so both edges start at the same vertex.
    const OdInt32 o = leftOpen ? carriedOrNew(a0, B) : p;
    const OdInt32 p2 = appendVertex(a1, E);
    // emplace keeps an existing key, so where two intervals touch on the right border the next
    // strip shares the first one's vertex.
    next.emplace(E, p2);
    OdInt32 r = -1;
    if (rightOpen) {
      r = appendVertex(a1, G);
      next.emplace(G, r);
    }
    // For edges at heights 0 and 2 between a = 0 and a = 1, an empty shell gets p = 0, o = 1, p2 =
    // 2, r = 3 and the triangles 0, 1, 2 and 2, 1, 3. The next strip finds vertices 2 and 3 again.
    if (leftOpen) {
      if (rightOpen)
        appendTriangle(p, o, p2, 0, 0, 1); // left cut, diagonal, lower edge
      else
        appendTriangle(p, o, p2, 0, 1, 1); // left cut, upper edge, lower edge
    }
    if (rightOpen) {
      if (leftOpen)
        appendTriangle(p2, o, r, 0, 1, 0); // diagonal, upper edge, right cut
      else
        appendTriangle(p2, o, r, 1, 1, 0); // lower edge, upper edge, right cut
    }
  }
  // A strip without intervals leaves an empty map, so nothing is shared across a gap.
  m_carried.swap(next);
}

void odgeFlagShellBoundaryEdges(const OdGeLineSeg2dArray& segments, OdGeSolidFillShell& shell,
                                const OdGeTol& tol) {
  const double tv = tol.equalVector(), tp = tol.equalPoint();
  struct Candidate {
    OdGePoint2d start, end;
    bool used;
  };
  std::vector<Candidate> selected;
  for (OdUInt32 s = 0; s < segments.length(); ++s) {
    const OdGePoint2d start = segments[s].startPoint(), end = segments[s].endPoint();
    // Takes segments that are nearly constant in x and have real height.
    if (std::fabs(end.x - start.x) < tp && std::fabs(end.y - start.y) > tv)
      selected.push_back({start, end, false});
  }
  if (selected.empty())
    return;

  double minX = segments[0].startPoint().x, maxX = minX;
  for (const Candidate& c : selected)
    for (double x : {c.start.x, c.end.x}) {
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  // About one bucket for 50 segments: 260 segments give 5.
  OdInt32 n = std::clamp(OdInt32(selected.size() / 50), 1, 100);
  double width = (maxX - minX) / n;
  // Keeps the division in bucketOf away from zero when the segments share nearly one x.
  if (width < 0.0001) {
    n = 1;
    width = std::max(maxX - minX, 0.0001);
  }
  // The clamp puts x = maxX, which would give slot n, into the last bucket, along with shell
  // vertices outside the range.
  const auto bucketOf = [&](double x) {
    const double slot = std::floor((x - minX) / width);
    return OdInt32(std::clamp(slot, 0.0, double(n - 1)));
  };
  std::vector<std::vector<std::size_t>> buckets(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < selected.size(); ++i) {
    const OdInt32 first = bucketOf(std::min(selected[i].start.x, selected[i].end.x));
    const OdInt32 last = bucketOf(std::max(selected[i].start.x, selected[i].end.x));
    // A segment goes into each bucket its x range touches, so one that leans over a bucket border
    // is found from both sides.
    for (OdInt32 b = first; b <= last; ++b)
      buckets[std::size_t(b)].push_back(i);
  }

  const auto near = [tp](const OdGePoint3d& p, const OdGePoint2d& q) {
    return std::fabs(p.x - q.x) <= tp && std::fabs(p.y - q.y) <= tp;
  };
  OdGeIntArray& faces = shell.faceList;
  const OdGePoint3dArray& vertices = shell.vertices;
  OdUInt32 flag = 0;
  // flag advances once for each face edge while f jumps from one count to the next.
  for (OdUInt32 f = 0; f < faces.length() && flag < shell.edgeFlags.length();) {
    const OdUInt32 count = OdUInt32(std::abs(faces[f]));
    const OdUInt32 firstIndex = f + 1;
    for (OdUInt32 k = 0; k < count && flag < shell.edgeFlags.length(); ++k, ++flag) {
      if (shell.edgeFlags[flag] != 0)
        continue;
      const bool closing = k + 1 == count;
      // The closing edge is read as vertex 0 and the last vertex; its reversed direction does not
      // matter because both directions are compared below.
      const OdGePoint3d& first = vertices[OdUInt32(faces[firstIndex + (closing ? 0 : k)])];
      const OdGePoint3d& second = vertices[OdUInt32(faces[firstIndex + (closing ? k : k + 1)])];
      if (!(std::fabs(first.x - second.x) < tp && std::fabs(first.y - second.y) > tv))
        continue;
      const OdInt32 from = bucketOf(first.x);
      const OdInt32 to = std::max(from, bucketOf(second.x));
      bool matched = false;
      for (OdInt32 b = from; b <= to && !matched; ++b)
        for (std::size_t i : buckets[std::size_t(b)]) {
          Candidate& c = selected[i];
          if (c.used)
            continue;
          if ((near(first, c.start) && near(second, c.end)) ||
              (near(first, c.end) && near(second, c.start))) {
            // A segment turns at most one edge visible; a second coincident edge needs its own
            // segment.
            c.used = true;
            shell.edgeFlags[flag] = 1;
            matched = true;
            break;
          }
        }
    }
    f = firstIndex + count;
  }
}
